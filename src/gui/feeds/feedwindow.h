#pragma once

#include "core/feeds/feedcatalogue.h"
#include "gui/app/workingwindow.h"

class QLabel;
class QPushButton;
class QTableView;

namespace tavolin {

class FeedEditor;
class FeedGridModel;

// The feed catalogue window 사료입력: an editor that holds one feed (search box, name box, kind options,
// 21 nutrient boxes; FeedEditor) with the commands 등록, 수정, 삭제, 검색 beside it, above the grid f of
// every feed. The window runs the commands and the grid passes, in their order.
class FeedWindow : public WorkingWindow {
    Q_OBJECT

public:
    explicit FeedWindow(Database& db, QWidget* parent = nullptr);

    // Empties the editor the first time the window is shown.
    void firstDisplay() override;
    // Each activation: editor to Blank with roughage chosen, then a grid pass.
    void activate() override;

    // The commands; each write runs in one transaction and ends with a grid pass.
    void searchFeed();
    void registerFeed();
    void modifyFeed();
    void deleteFeed();
    // "새 사료": an empty editor for a new feed (mode Blank, roughage chosen, no grid row selected).
    void newFeed();
    // "새 이름으로 복사": the feed the editor holds (a delivered one too) becomes the start of a new feed of
    // the user's own: same kind and values, the name "<name> 사본" to change, 등록 offered.
    void copyFeed();
    // Empties the search, name and nutrient boxes and chooses roughage; the mode is kept.
    void clearFeedEditor();
    // Reads the whole table into the grid and looks the search box up (loads the feed, sets the mode).
    void fillFeedGrid();
    // Another program changed the catalogue: the grid reads the table again, in the order and with the
    // rows the search box gives it, and keeps the selected feed selected. The feed in the editor, when it
    // was written or deleted elsewhere, is shown again as stored (or cleared), unless its boxes were edited
    // here: they then keep what is typed under a line saying so, and 수정 asks. No message is shown.
    void refreshGrid();
    // A click on row `row` of the grid (0 is the first feed row).
    void selectGridFeed(int row);
    // "단가 저장": the price box written to the protected feed the editor holds (the only field of such a
    // feed the user may change); offered only while the editor is locked.
    void saveProtectedPrice();
    // "CSV 가져오기": reads a catalogue file, shows the preview (FeedImportDialog) and, once confirmed,
    // writes it in one transaction. The command asks for the file; this does the rest.
    void importFeedsFromFile(const QString& path);
    // "서식 저장": writes the template of a catalogue file to `path` (the command asks for the name).
    void saveFeedTemplate(const QString& path);

    FeedEditorMode mode() const { return m_mode; }
    // The print command Command1 ("인쇄"); disabled until a report is connected to it.
    QPushButton* printButton() const { return m_print; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildCommands();
    void buildGrid();
    void setMode(FeedEditorMode mode);
    // The quiet confirmation line under the grid.
    void setStatus(const QString& text);
    // refreshGrid's part for the feed in the editor.
    void followShownFeed(const std::vector<FeedRecord>& catalogue);
    void sizeGridColumns();

    FeedEditorMode m_mode = FeedEditorMode::Blank;
    FeedEditor* m_editor = nullptr;
    QPushButton* m_import = nullptr;
    QPushButton* m_saveTemplate = nullptr;
    QPushButton* m_register = nullptr;
    QPushButton* m_modify = nullptr;
    QPushButton* m_delete = nullptr;
    QPushButton* m_print = nullptr;
    QPushButton* m_new = nullptr;
    QPushButton* m_copy = nullptr;
    QLabel* m_lockedNote = nullptr;
    QLabel* m_status = nullptr;
    QTableView* m_grid = nullptr;
    FeedGridModel* m_model = nullptr;
};

} // namespace tavolin
