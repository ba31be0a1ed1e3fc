#include "ui/UserGuideFrms.hpp"

#include <QFile>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QRegularExpression>
#include <QShortcut>
#include <QSplitter>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFragment>
#include <QTextImageFormat>
#include <QToolButton>
#include <QVBoxLayout>
#include <vector>

// The guide's resources live in the static library mvui: registering them
// explicitly keeps the linker from dropping them.
static void InitGuideResources()
{
    Q_INIT_RESOURCE(guide);
}

namespace mv {

namespace {

constexpr const char* kContentsFile = ":/guide/index.md";

// The list items of the contents page that link to a chapter:
// "1. [Title](file.md)".
struct TChapters {
    QStringList Files;
    QStringList Titles;
};

TChapters ReadChapters()
{
    InitGuideResources();
    TChapters c;
    QFile f(QString::fromLatin1(kContentsFile));
    if (!f.open(QIODevice::ReadOnly)) return c;
    static const QRegularExpression item(QStringLiteral(R"(^\s*(?:\d+\.|[-*])\s+\[([^\]]+)\]\(([^)#\s]+\.md)\))"));
    const QString text = QString::fromUtf8(f.readAll());
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        const QRegularExpressionMatch m = item.match(line);
        if (!m.hasMatch() || c.Files.contains(m.captured(2))) continue;
        c.Titles << m.captured(1);
        c.Files << m.captured(2);
    }
    return c;
}

}  // namespace

QUrl TUserGuideFrm::ContentsUrl()
{
    return QUrl(QStringLiteral("qrc:/guide/index.md"));
}

QStringList TUserGuideFrm::ChapterFiles()
{
    return ReadChapters().Files;
}

QStringList TUserGuideFrm::ChapterTitles()
{
    return ReadChapters().Titles;
}

TUserGuideFrm::TUserGuideFrm(QWidget* parent)
    : QWidget(parent, Qt::Window),
      browser_(new QTextBrowser),
      contents_(new QListWidget),
      findEdit_(new QLineEdit),
      backButton_(new QToolButton),
      forwardButton_(new QToolButton)
{
    InitGuideResources();
    setObjectName(QStringLiteral("UserGuideFrm"));
    setWindowTitle(QString::fromLatin1(kTitle));
    resize(980, 720);

    browser_->setObjectName(QStringLiteral("GuideBrowser"));
    browser_->setOpenExternalLinks(true);
    contents_->setObjectName(QStringLiteral("LBContents"));
    findEdit_->setObjectName(QStringLiteral("EFind"));
    findEdit_->setPlaceholderText(QStringLiteral("Find in page (Ctrl+F)"));
    findEdit_->setClearButtonEnabled(true);

    auto* home = new QToolButton;
    home->setObjectName(QStringLiteral("BtnContents"));
    home->setText(QStringLiteral("Contents"));
    backButton_->setObjectName(QStringLiteral("BtnBack"));
    backButton_->setText(QStringLiteral("Back"));
    backButton_->setToolTip(QStringLiteral("Back (Alt+Left)"));
    backButton_->setEnabled(false);
    forwardButton_->setObjectName(QStringLiteral("BtnForward"));
    forwardButton_->setText(QStringLiteral("Forward"));
    forwardButton_->setToolTip(QStringLiteral("Forward (Alt+Right)"));
    forwardButton_->setEnabled(false);
    auto* findNext = new QToolButton;
    findNext->setObjectName(QStringLiteral("BtnFindNext"));
    findNext->setText(QStringLiteral("Find next"));
    findNext->setToolTip(QStringLiteral("Find next (F3)"));

    auto* bar = new QHBoxLayout;
    bar->addWidget(home);
    bar->addWidget(backButton_);
    bar->addWidget(forwardButton_);
    bar->addStretch(1);
    bar->addWidget(new QLabel(QStringLiteral("Find:")));
    bar->addWidget(findEdit_, 1);
    bar->addWidget(findNext);

    const TChapters chapters = ReadChapters();
    contents_->addItem(QStringLiteral("Contents"));
    contents_->item(0)->setData(Qt::UserRole, QStringLiteral("index.md"));
    for (qsizetype i = 0; i < chapters.Files.size(); ++i) {
        auto* it = new QListWidgetItem(chapters.Titles[i]);
        it->setData(Qt::UserRole, chapters.Files[i]);
        contents_->addItem(it);
    }

    auto* split = new QSplitter(Qt::Horizontal);
    split->addWidget(contents_);
    split->addWidget(browser_);
    split->setStretchFactor(1, 1);
    split->setSizes({220, 760});

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(bar);
    layout->addWidget(split, 1);

    connect(home, &QToolButton::clicked, this, [this] { ShowPage(ContentsUrl()); });
    connect(backButton_, &QToolButton::clicked, browser_, &QTextBrowser::backward);
    connect(forwardButton_, &QToolButton::clicked, browser_, &QTextBrowser::forward);
    connect(browser_, &QTextBrowser::backwardAvailable, backButton_, &QToolButton::setEnabled);
    connect(browser_, &QTextBrowser::forwardAvailable, forwardButton_, &QToolButton::setEnabled);
    connect(browser_, &QTextBrowser::sourceChanged, this, [this](const QUrl& url) {
        FitPictures();
        SyncContents(url);
    });
    connect(contents_, &QListWidget::itemClicked, this, [this](QListWidgetItem* it) {
        const QUrl url = ContentsUrl().resolved(QUrl(it->data(Qt::UserRole).toString()));
        if (url != CurrentPage()) ShowPage(url);
    });
    connect(findEdit_, &QLineEdit::returnPressed, this, [this] { FindNext(); });
    connect(findNext, &QToolButton::clicked, this, [this] { FindNext(); });

    auto* findKey = new QShortcut(QKeySequence::Find, this);
    findKey->setContext(Qt::WidgetWithChildrenShortcut);
    connect(findKey, &QShortcut::activated, this, [this] {
        findEdit_->setFocus();
        findEdit_->selectAll();
    });
    auto* nextKey = new QShortcut(QKeySequence(Qt::Key_F3), this);
    nextKey->setContext(Qt::WidgetWithChildrenShortcut);
    connect(nextKey, &QShortcut::activated, this, [this] { FindNext(); });
    auto* backKey = new QShortcut(QKeySequence(Qt::ALT | Qt::Key_Left), this);
    backKey->setContext(Qt::WidgetWithChildrenShortcut);
    connect(backKey, &QShortcut::activated, browser_, &QTextBrowser::backward);
    auto* forwardKey = new QShortcut(QKeySequence(Qt::ALT | Qt::Key_Right), this);
    forwardKey->setContext(Qt::WidgetWithChildrenShortcut);
    connect(forwardKey, &QShortcut::activated, browser_, &QTextBrowser::forward);

    ShowPage(ContentsUrl());
}

TUserGuideFrm::~TUserGuideFrm() = default;

void TUserGuideFrm::ShowPage(const QUrl& url)
{
    browser_->setSource(url, QTextDocument::MarkdownResource);
}

QUrl TUserGuideFrm::CurrentPage() const
{
    return browser_->source();
}

bool TUserGuideFrm::Find(const QString& text)
{
    if (text.isEmpty()) return false;
    if (browser_->find(text)) return true;
    // Round to the start of the page.
    QTextCursor c = browser_->textCursor();
    c.movePosition(QTextCursor::Start);
    browser_->setTextCursor(c);
    return browser_->find(text);
}

void TUserGuideFrm::FindNext()
{
    const bool found = Find(findEdit_->text());
    findEdit_->setStyleSheet(found || findEdit_->text().isEmpty() ? QString() : QStringLiteral("color: #C00000;"));
}

void TUserGuideFrm::FitPictures()
{
    // Pictures are shown kPictureWidth pixels wide (the height
    // follows the picture's aspect ratio).
    QTextDocument* doc = browser_->document();
    struct TPicture {
        int Position, Length;
        QTextImageFormat Format;
    };
    std::vector<TPicture> pictures;  // collected first: formatting splits fragments
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next()) {
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment frag = it.fragment();
            const QTextImageFormat f = frag.charFormat().toImageFormat();
            if (f.isValid() && !f.hasProperty(QTextFormat::ImageWidth))
                pictures.push_back({frag.position(), frag.length(), f});
        }
    }
    QTextCursor c(doc);
    for (TPicture& p : pictures) {
        p.Format.setWidth(kPictureWidth);
        c.setPosition(p.Position);
        c.setPosition(p.Position + p.Length, QTextCursor::KeepAnchor);
        c.setCharFormat(p.Format);
    }
}

void TUserGuideFrm::SyncContents(const QUrl& page)
{
    const QString file = page.adjusted(QUrl::RemoveFragment | QUrl::RemoveQuery).fileName();
    for (int i = 0; i < contents_->count(); ++i) {
        if (contents_->item(i)->data(Qt::UserRole).toString() == file) {
            const QSignalBlocker block(contents_);
            contents_->setCurrentRow(i);
            return;
        }
    }
    contents_->clearSelection();
}

TUserGuideFrm* ShowUserGuide(QWidget* owner)
{
    auto* frm = owner != nullptr ? owner->findChild<TUserGuideFrm*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
    if (frm == nullptr) {
        frm = new TUserGuideFrm(owner);
        frm->setAttribute(Qt::WA_DeleteOnClose, false);
    }
    frm->show();
    frm->showNormal();
    frm->raise();
    frm->activateWindow();
    return frm;
}

}  // namespace mv
