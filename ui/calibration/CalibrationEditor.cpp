/*
 * Extends a plain-text edit with a strip on the left and with data per line. The strip is a child
 * widget over the viewport's left margin: its paint handler fills the background and emits
 * paintGutter, and whoever draws the labels can get the row positions from gutterRows. Values hang
 * on the text blocks as user data and the error mark is an extra selection, so neither alters the
 * text. clearLineInformation drops both.
 */
#include "CalibrationEditor.h"

#include <QPaintEvent>
#include <QPainter>
#include <QTextBlock>

namespace {

const QColor ErrorBackground(128, 0, 0);

// The document owns a block's user data and deletes it when it is replaced or the block goes, so
// nothing here frees these objects.
class LineValue : public QTextBlockUserData {
public:
    explicit LineValue(qint32 value) : value(value) {}
    qint32 value;
};

} // namespace

class CalibrationEditor::Gutter : public QWidget {
public:
    explicit Gutter(CalibrationEditor* editor) : QWidget(editor), FEditor(editor) {}

    QSize sizeHint() const override { return {GutterWidth, 0}; }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        QPainter painter(this);
        painter.fillRect(event->rect(), palette().color(QPalette::Button));
        painter.setFont(FEditor->font());
        painter.setPen(FEditor->palette().color(QPalette::Text));
        // The painter lives only for this call, so receivers must be connected directly, not
        // queued.
        emit FEditor->paintGutter(&painter);
    }

private:
    CalibrationEditor* FEditor;
};

CalibrationEditor::CalibrationEditor(QWidget* parent)
    : QPlainTextEdit(parent), FGutter(new Gutter(this))
{
    // A wrapped line would take two visual rows and put the labels out of step.
    setLineWrapMode(QPlainTextEdit::NoWrap);
    // This only reserves the space; resizeEvent puts the strip into it.
    setViewportMargins(GutterWidth, 0, 0, 0);
    connect(this, &QPlainTextEdit::updateRequest, this, &CalibrationEditor::updateGutter);
}

QStringList CalibrationEditor::lines() const
{
    QStringList result;
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next())
        result.append(block.text());
    return result;
}

int CalibrationEditor::lineCount() const
{
    // An empty document still has one block, so blockCount alone would say 1; lines returns one
    // empty string in that case.
    return document()->isEmpty() ? 0 : document()->blockCount();
}

void CalibrationEditor::appendLine(const QString& text)
{
    QTextCursor cursor(document());
    cursor.movePosition(QTextCursor::End);
    if (!document()->isEmpty())
        cursor.insertBlock();
    cursor.insertText(text);
}

void CalibrationEditor::setLineValue(int line, qint32 value)
{
    QTextBlock block = document()->findBlockByNumber(line);
    if (block.isValid())
        block.setUserData(new LineValue(value));
}

qint32 CalibrationEditor::lineValue(int line) const
{
    const QTextBlock block = document()->findBlockByNumber(line);
    // The cast is unchecked: no other kind of user data may be set on these blocks.
    const auto* data = block.isValid() ? static_cast<LineValue*>(block.userData()) : nullptr;
    return data ? data->value : 0;
}

void CalibrationEditor::setLineError(int line)
{
    const QTextBlock block = document()->findBlockByNumber(line);
    if (!block.isValid())
        return;
    QTextEdit::ExtraSelection selection;
    selection.format.setBackground(ErrorBackground);
    selection.format.setForeground(Qt::white);
    selection.format.setProperty(QTextFormat::FullWidthSelection, true);
    // A full-width selection needs a cursor that selects nothing, and the cursor follows its line
    // as text above changes. Setting the list replaces the old one, so at most one line is marked.
    selection.cursor = QTextCursor(block);
    setExtraSelections({selection});
}

int CalibrationEditor::errorLine() const
{
    const QList<QTextEdit::ExtraSelection> selections = extraSelections();
    return selections.isEmpty() ? -1 : selections.first().cursor.blockNumber();
}

void CalibrationEditor::clearLineInformation()
{
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next())
        block.setUserData(nullptr);
    setExtraSelections({});
}

void CalibrationEditor::moveCaretToLine(int line)
{
    const QTextBlock block = document()->findBlockByNumber(line);
    if (!block.isValid())
        return;
    QTextCursor cursor = textCursor();
    // length() includes the block separator: a line of 4 characters has length 5, and its last
    // caret column is 4.
    const int column = qMin(cursor.positionInBlock(), block.length() - 1);
    cursor.setPosition(block.position() + column);
    setTextCursor(cursor);
    ensureCursorVisible();
}

CalibrationEditor::GutterRows CalibrationEditor::gutterRows() const
{
    // Unwrapped lines in one font are all one height.
    const QTextBlock first = firstVisibleBlock();
    // The geometry is in document coordinates; contentOffset brings it to those of the viewport.
    const QRectF box = blockBoundingGeometry(first).translated(contentOffset());
    return {first.blockNumber(), qRound(box.top()), qMax(1, qRound(box.height())),
            FGutter->height()};
}

void CalibrationEditor::resizeEvent(QResizeEvent* event)
{
    QPlainTextEdit::resizeEvent(event);
    const QRect area = contentsRect();
    FGutter->setGeometry(area.left(), area.top(), GutterWidth, area.height());
}

void CalibrationEditor::updateGutter(const QRect& rect, int dy)
{
    // A nonzero dy means the text has scrolled, so the strip's pixels move along and only the
    // uncovered band is repainted.
    if (dy != 0)
        FGutter->scroll(0, dy);
    else
        FGutter->update(0, rect.y(), FGutter->width(), rect.height());
}

QWidget* CalibrationEditor::gutter() const
{
    return FGutter;
}
