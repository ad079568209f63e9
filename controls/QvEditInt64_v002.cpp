/*
 * Keeps a number, its visible text and its error codes in step inside a line edit. Typed text,
 * assigned text and INI lines all pass through SetQvText, which parses them and hands the number
 * to SetfQvInt64Sub, where value, text and combined error are stored; SetfQvInt64 enters there
 * directly. QvNumber does the conversions with the current type, sign and digit count, so these
 * have to be set before a value or text. Enter and focus loss lead to Confirm, and only that path
 * raises OnQvExecute.
 */
#include "controls/QvEditInt64_v002.h"

#include "platform/TAnsiText.h"

#include <QFileInfo>
#include <QFocusEvent>
#include <QKeyEvent>

namespace {
const QString kIniJoint = QStringLiteral(" = ");
const QString kIniKeyEnd = QStringLiteral("=");
}

TQvEditInt64::TQvEditInt64(QWidget* parent) : QLineEdit(parent) {}

TQvEditInt64::~TQvEditInt64() = default;

void TQvEditInt64::SetfQvType(TQvType value)
{
    switch (value) {
    case TQvType::Bin:
        fQvType = TQvType::Bin;
        break;
    case TQvType::Hex:
        fQvType = TQvType::Hex;
        break;
    default:
        fQvType = TQvType::Dec;
        break;
    }
    // A change of type can lower the limit: 40 digits in Bin become 15 in Hex. Going back to Bin
    // leaves 15, because the earlier count is not kept.
    if (fQvDigit > QvNumber::DigitLimit(fQvType))
        fQvDigit = QvNumber::DigitLimit(fQvType);
    SetfMinfMax();
}

void TQvEditInt64::SetfQvMinus(bool value)
{
    fQvMinus = value;
    SetfMinfMax();
}

void TQvEditInt64::SetfQvDigit(qint32 value)
{
    fQvDigit = QvNumber::ClampDigit(fQvType, value);
    SetfMinfMax();
}

void TQvEditInt64::SetfMinfMax()
{
    const QvNumber::TRange range = QvNumber::Range(fQvType, fQvMinus, fQvDigit);
    fQvMinValue = range.Min;
    fQvMaxValue = range.Max;
    fQvMinMax = range.Text;
}

void TQvEditInt64::SetfQvInt64(qint64 value)
{
    // No text was parsed here, so the code of an earlier bad text must go; otherwise fQvError
    // would stay 1 beside a good number.
    fQvStr2IntErr = 0;
    SetfQvInt64Sub(value);
}

void TQvEditInt64::SetfQvInt64Sub(qint64 value)
{
    qint32 flg = 0;
    QString text = QvNumber::Format(fQvType, value, fQvMinus, fQvDigit, flg);
    fQvInt2StrErr = flg;
    fQvError = (fQvStr2IntErr > 0 || fQvInt2StrErr > 0) ? 1 : 0;
    // Stored also when it could only be shown as its magnitude: the owner decides what to do.
    fQvInt64 = value;
    // The blank becomes part of fQvText and of the visible text. Confirming it again does no harm,
    // since the parsers trim leading blanks.
    if (fQvSpace)
        text.prepend(u' ');
    // setText emits textChanged before fQvText is assigned: a directly connected slot sees the new
    // QvInt64 but still the old QvText.
    setText(text);
    fQvText = text;
}

void TQvEditInt64::SetQvText(const QString& value)
{
    qint32 flg = 0;
    qint64 parsed = QvNumber::Parse(fQvType, value, fQvMinus, fQvDigit, flg);
    // A refused text falls back to the stored number, so the call below rewrites the box with that
    // number's text while the parse code stays readable.
    if (flg > 0)
        parsed = fQvInt64;
    // Must be stored before SetfQvInt64Sub, which derives fQvError from it.
    fQvStr2IntErr = flg;
    SetfQvInt64Sub(parsed);
}

QString TQvEditInt64::Dec2StrBin(qint64 Value, qint32& Flg) const
{
    return QvNumber::FormatBin(Value, fQvMinus, fQvDigit, Flg);
}

QString TQvEditInt64::Dec2StrHex(qint64 Value, qint32& Flg) const
{
    return QvNumber::FormatHex(Value, fQvMinus, fQvDigit, Flg);
}

QString TQvEditInt64::Dec2StrDec(qint64 Value, qint32& Flg) const
{
    return QvNumber::FormatDec(Value, fQvMinus, fQvDigit, Flg);
}

qint64 TQvEditInt64::StrBin2Dec(const QString& Text, qint32& Flg) const
{
    return QvNumber::ParseBin(Text, fQvMinus, fQvDigit, Flg);
}

qint64 TQvEditInt64::StrHex2Dec(const QString& Text, qint32& Flg) const
{
    return QvNumber::ParseHex(Text, fQvMinus, fQvDigit, Flg);
}

qint64 TQvEditInt64::StrDec2Dec(const QString& Text, qint32& Flg) const
{
    return QvNumber::ParseDec(Text, fQvMinus, Flg);
}

void TQvEditInt64::QvStr2Int64()
{
    SetQvText(text());
}

void TQvEditInt64::Confirm()
{
    // The text is settled first, so that slots of OnQvExecute read the new number. The selection
    // follows because setText would drop it.
    SetQvText(text());
    selectAll();
    QvExecute();
}

void TQvEditInt64::QvExecute()
{
    emit OnQvExecute(this);
}

void TQvEditInt64::keyPressEvent(QKeyEvent* event)
{
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // Shift and the keypad modifier are not in the mask, so Enter on the numeric keypad confirms
    // like the main key.
    const bool chord = event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    if (!enter || chord) {
        QLineEdit::keyPressEvent(event);
        return;
    }
    // Enter is ours: it confirms the text and must not also press the dialog's default button.
    event->accept();
    Confirm();
}

void TQvEditInt64::focusOutEvent(QFocusEvent* event)
{
    QLineEdit::focusOutEvent(event);
    // Leaving the box for another control confirms; a context menu or a switch to another window
    // does not leave it.
    if (event->reason() == Qt::PopupFocusReason || event->reason() == Qt::ActiveWindowFocusReason)
        return;
    Confirm();
}

QString TQvEditInt64::IniLine() const
{
    return objectName() + kIniJoint + text();
}

void TQvEditInt64::QvSaveIniClear()
{
    TAnsiTextWriter writer(fQvIniFName, TAnsiTextWriter::TMode::Replace);
    writer.WriteLine(IniLine());
    writer.Commit();
}

void TQvEditInt64::QvSaveIniAdd()
{
    TAnsiTextWriter writer(fQvIniFName, TAnsiTextWriter::TMode::Append);
    writer.WriteLine(IniLine());
    writer.Commit();
}

void TQvEditInt64::QvReadIni()
{
    if (!QFileInfo::exists(fQvIniFName))
        return;
    const QString key = objectName() + kIniKeyEnd;
    TAnsiTextReader reader(fQvIniFName);
    QString line;
    while (reader.ReadLine(line)) {
        // Blanks go from the whole line: "Edit1 =  12", with the joint's blank and the box's own,
        // becomes "Edit1=12", matches the key "Edit1=" and leaves "12".
        line.remove(u' ');
        line.remove(u'\t');
        if (line.startsWith(key)) {
            SetQvText(line.mid(key.size()));
            // The first matching line wins; later lines with the same name are not read.
            return;
        }
    }
}
