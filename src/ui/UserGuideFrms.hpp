// TUserGuideFrm: the program's user guide in a window of its own. The guide
// is a set of Markdown chapters embedded in the program (resource prefix
// ":/guide", the contents page "index.md"), shown in a QTextBrowser: links
// between chapters, Back and Forward, a contents list built from the
// contents page's links, and a find bar (Ctrl+F, F3 or Enter for the next
// hit). Links to web pages open in the desktop's browser.
#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>
#include <QWidget>

class QLineEdit;
class QListWidget;
class QTextBrowser;
class QToolButton;

namespace mv {

class TUserGuideFrm : public QWidget {
    Q_OBJECT
public:
    static constexpr const char* kTitle = "Miravel Ephemeris - User guide";
    // Largest width of a picture in the guide, pixels.
    static constexpr int kPictureWidth = 720;
    // The contents page of the embedded guide.
    static QUrl ContentsUrl();

    explicit TUserGuideFrm(QWidget* parent = nullptr);
    ~TUserGuideFrm() override;

    // Shows a chapter ("qrc:/guide/script.md") or a chapter's section.
    void ShowPage(const QUrl& url);
    QUrl CurrentPage() const;
    QTextBrowser& Browser() const { return *browser_; }
    QListWidget& Contents() const { return *contents_; }

    // Finds text in the page shown, from the cursor onwards and round to the
    // start; selects the hit. False when the page does not contain it.
    bool Find(const QString& text);

    // The chapters named by the contents page, as relative file names, in
    // the page's order, and their titles.
    static QStringList ChapterFiles();
    static QStringList ChapterTitles();

private:
    void FindNext();
    void FitPictures();
    // Marks the contents entry of the page shown.
    void SyncContents(const QUrl& page);

    QTextBrowser* browser_;
    QListWidget* contents_;
    QLineEdit* findEdit_;
    QToolButton* backButton_;
    QToolButton* forwardButton_;
};

// The Documentation command: shows the one guide window of owner (created on
// first use as owner's child window) and brings it to the front.
TUserGuideFrm* ShowUserGuide(QWidget* owner);

}  // namespace mv
