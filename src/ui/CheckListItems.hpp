// Check-list rows of a QListWidget that carry an id (quantities, bodies,
// additional information): made unchecked, enabled and disabled by rule.
#pragma once

#include <QListWidget>
#include <QListWidgetItem>
#include <QString>
#include <cstdint>

namespace mv {

inline QListWidgetItem* AddCheckItem(QListWidget* list, const QString& text, std::int32_t id)
{
    auto* item = new QListWidgetItem(text, list);
    item->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    item->setCheckState(Qt::Unchecked);
    item->setData(Qt::UserRole, id);
    return item;
}

inline void SetItemEnabled(QListWidgetItem* item, bool on)
{
    item->setFlags(on ? item->flags() | Qt::ItemIsEnabled : item->flags() & ~Qt::ItemIsEnabled);
}

inline bool ItemEnabled(const QListWidgetItem* item)
{
    return item != nullptr && (item->flags() & Qt::ItemIsEnabled) != 0;
}

}  // namespace mv
