#pragma once

#include <QAbstractScrollArea>
#include <QList>

#include <memory>

class CandidateRow;
class CleanReviewModel;
class QLabel;
class RowWalk;

// The scrolling rows of the shown group. Only the rows in view exist as
// widgets: as the list scrolls they are moved and bound to the candidates
// that come into view, so twenty thousand candidates cost a screenful of
// widgets. After the last row comes the outcome of the last removal. The
// keyboard reaches every row (see RowWalk); a row that holds the focus keeps
// its candidate while it is scrolled out of view.
class CandidateList : public QAbstractScrollArea {
    Q_OBJECT

public:
    explicit CandidateList(QWidget* parent = nullptr);
    ~CandidateList() override;

    // Shows `rows` (positions in the model's candidates). The scroll
    // position stays unless `fromTop`.
    void sync(std::shared_ptr<const CleanReviewModel> model, QList<int> rows, bool fromTop);

    qsizetype rowCount() const { return rows_.size(); }
    // The row widgets now in view, top to bottom.
    QList<CandidateRow*> visibleRows() const;
    QLabel* outcome() const { return outcome_; }
    // Scrolls so that row `index` (of the shown rows) is in view.
    void scrollToRow(qsizetype index);
    // Scrolls the least that brings row `index` wholly into view, and gives
    // its widget.
    CandidateRow* reveal(qsizetype index);

signals:
    void toggled(const QString& url);
    void excluded(const QString& entry);

protected:
    bool focusNextPrevChild(bool next) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void paintEvent(QPaintEvent* event) override;

private:
    int pitch() const;
    int outcomeHeight() const;
    void updateRange();
    void layoutRows();
    std::pair<qsizetype, qsizetype> inView() const;
    // Makes a slot with a row bound to nothing; gives its place in slots_.
    qsizetype addSlot();
    // Whether row `index` has a Tab stop, without scrolling.
    bool hasStop(qsizetype index);
    // The index now of the candidate `id`, else `was` within the count; -1
    // when no row is left.
    qsizetype placeOf(const QString& id, qsizetype was) const;

    struct Slot {
        CandidateRow* row = nullptr;
        qsizetype index = -1;  // the shown row it is bound to
        quint64 version = 0;   // the sync it was bound in
    };

    std::shared_ptr<const CleanReviewModel> model_;
    QList<int> rows_;
    quint64 version_ = 0;
    QList<Slot> slots_;
    QLabel* outcome_;
    std::unique_ptr<RowWalk> walk_;
};
