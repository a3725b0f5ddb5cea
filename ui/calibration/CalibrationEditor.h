#pragma once
// The plain-text editor of a calibration table: one line per level row, a gutter at the
// left whose labels the owner paints, a value and an error mark per line.

#include <QPlainTextEdit>
#include <QVector>

class QPainter;

class CalibrationEditor : public QPlainTextEdit {
    Q_OBJECT

public:
    static constexpr int GutterWidth = 70;

    explicit CalibrationEditor(QWidget* parent = nullptr);

    QStringList lines() const;
    int lineCount() const;
    void appendLine(const QString& text);

    // Per-line information: a value kept with the line's text block, so it moves with the
    // line when lines above are inserted or removed; 0 for a line that has none.
    void setLineValue(int line, qint32 value);
    qint32 lineValue(int line) const;
    // The whole line white on maroon until the information is cleared.
    void setLineError(int line);
    int errorLine() const; // -1 when no line is marked
    void clearLineInformation();

    // Caret to the line, same column where the line is long enough; scrolled into view.
    void moveCaretToLine(int line);

    // Where the rows fall in the gutter now: row r has its top at
    // firstTop + (r - firstRow) * lineHeight; rows from firstRow down to bottom show.
    // Rows past the last line of text get places too, so missing lines stay visible.
    struct GutterRows {
        int firstRow;
        int firstTop;
        int lineHeight;
        int bottom;
    };
    GutterRows gutterRows() const;
    QWidget* gutter() const;

signals:
    // Raised on every paint of the gutter after its background has been filled; the
    // painter carries the editor's font.
    void paintGutter(QPainter* painter);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    class Gutter;
    void updateGutter(const QRect& rect, int dy);

    Gutter* FGutter;
};
