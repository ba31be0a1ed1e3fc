#include "ui/SplashScreens.hpp"

#include <QCoreApplication>
#include <QDateTime>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QSplashScreen>
#include <QTextBrowser>
#include <QVBoxLayout>

namespace mv {

QString VersionLine(const QString& version, const QString& programFile)
{
    QString line = QStringLiteral("v") + version;
    const QFileInfo info(programFile);
    if (!programFile.isEmpty() && info.exists())
        line +=
            QStringLiteral("  (") + info.lastModified().toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(")");
    return line;
}

QString ProgramVersionLine()
{
    return VersionLine(QStringLiteral(MV_VERSION), QCoreApplication::applicationFilePath());
}

std::unique_ptr<QSplashScreen> MakeSplashScreen()
{
    QPixmap pixmap(420, 180);
    pixmap.fill(QColor(0x00, 0x00, 0x80));
    {
        QPainter p(&pixmap);
        p.setPen(Qt::white);
        QFont title = p.font();
        title.setPointSize(22);
        title.setBold(true);
        p.setFont(title);
        p.drawText(QRect(0, 30, 420, 60), Qt::AlignCenter, QString::fromLatin1(ProductName));
        QFont small = p.font();
        small.setPointSize(10);
        small.setBold(false);
        p.setFont(small);
        p.drawText(QRect(0, 100, 420, 30), Qt::AlignCenter, ProgramVersionLine());
    }
    return std::make_unique<QSplashScreen>(pixmap);
}

QString DataAcknowledgements(const QString& dataReadme)
{
    QFile file(dataReadme);
    if (dataReadme.isEmpty() || !file.open(QIODevice::ReadOnly | QIODevice::Text))
        return QStringLiteral(
            "The sources, licences and acknowledgements of the shipped data are listed in the "
            "README.md of the program's data directory.");
    return QString::fromUtf8(file.readAll());
}

void ShowAboutBox(QWidget* parent, const QString& dataReadme)
{
    QDialog dlg(parent);
    dlg.setWindowTitle(QStringLiteral("About ") + QString::fromLatin1(ProductName));
    auto* layout = new QVBoxLayout(&dlg);
    auto* head =
        new QLabel(QStringLiteral("<b>%1</b><br>%2").arg(QString::fromLatin1(ProductName), ProgramVersionLine()));
    layout->addWidget(head);
    auto* text = new QTextBrowser;
    text->setOpenExternalLinks(true);
    text->setMarkdown(DataAcknowledgements(dataReadme));
    layout->addWidget(text, 1);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dlg, &QDialog::accept);
    layout->addWidget(buttons);
    dlg.resize(640, 480);
    dlg.exec();
}

}  // namespace mv
