#include "ui/MemoFrms.hpp"

#include <QFontDialog>
#include <QMenu>
#include <QScrollBar>
#include <QTextCursor>
#include <QVBoxLayout>

namespace mv {

TMemoFrm::TMemoFrm(QWidget* parent) : QWidget(parent), memo_(new QPlainTextEdit)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(memo_);
    auto make = [this](const char* caption, const QKeySequence& key) {
        auto* a = new QAction(QString::fromUtf8(caption), this);
        if (!key.isEmpty()) {
            a->setShortcut(key);
            a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        }
        addAction(a);
        return a;
    };
    actCopy = make("&Copy", QKeySequence(Qt::CTRL | Qt::Key_C));
    actPaste = make("&Paste", QKeySequence(Qt::CTRL | Qt::Key_V));
    actCut = make("C&ut", QKeySequence(Qt::CTRL | Qt::Key_X));
    actUndo = make("&Undo", QKeySequence(Qt::CTRL | Qt::Key_Z));
    actSelectAll = make("Select &all", QKeySequence(Qt::CTRL | Qt::Key_A));
    actFont = make("Font...", QKeySequence());
    actWordwrap = make("Wordwrap", QKeySequence());
    actWordwrap->setCheckable(true);
    actClear = make("C&lear", QKeySequence());
    connect(actCopy, &QAction::triggered, memo_, &QPlainTextEdit::copy);
    connect(actPaste, &QAction::triggered, memo_, &QPlainTextEdit::paste);
    connect(actCut, &QAction::triggered, memo_, &QPlainTextEdit::cut);
    connect(actUndo, &QAction::triggered, memo_, &QPlainTextEdit::undo);
    connect(actSelectAll, &QAction::triggered, memo_, &QPlainTextEdit::selectAll);
    connect(actClear, &QAction::triggered, this, &TMemoFrm::Clear);
    connect(actWordwrap, &QAction::toggled, this, &TMemoFrm::SetWordWrap);
    connect(actFont, &QAction::triggered, this, [this] {
        bool ok = false;
        const QFont f = QFontDialog::getFont(&ok, memo_->font(), this);
        if (ok) memo_->setFont(f);
    });
    memo_->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(memo_, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        QMenu menu(this);
        menu.addActions({actCopy, actPaste, actCut, actUndo, actSelectAll});
        menu.addSeparator();
        menu.addActions({actFont, actWordwrap});
        menu.addSeparator();
        menu.addAction(actClear);
        menu.exec(memo_->mapToGlobal(pos));
    });
    SetWordWrap(false);
}

void TMemoFrm::AppendText(const QString& text)
{
    QTextCursor c(memo_->document());
    c.movePosition(QTextCursor::End);
    QString t = text;
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    c.insertText(t);
    memo_->verticalScrollBar()->setValue(memo_->verticalScrollBar()->maximum());
}

void TMemoFrm::Clear()
{
    memo_->clear();
}

void TMemoFrm::SetWordWrap(bool flag)
{
    memo_->setLineWrapMode(flag ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
    memo_->setHorizontalScrollBarPolicy(flag ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
    if (actWordwrap->isChecked() != flag) actWordwrap->setChecked(flag);
}

bool TMemoFrm::WordWrap() const
{
    return memo_->lineWrapMode() != QPlainTextEdit::NoWrap;
}

void TMemoFrm::SetColors(const QColor& background, const QColor& font)
{
    QPalette p = memo_->palette();
    p.setColor(QPalette::Base, background);
    p.setColor(QPalette::Text, font);
    memo_->setPalette(p);
}

}  // namespace mv
