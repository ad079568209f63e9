#pragma once
// TQvEditInt64: a single-line edit box holding one signed 64-bit integer, shown in binary, decimal
// or hexadecimal. Typed text becomes the number only on Enter or when the box loses the focus; a
// text that does not parse, or lies outside what the settings allow, puts the number's own text
// back. Each such confirmation raises OnQvExecute, where the owning dialog applies its own range.
// Values and texts assigned in code raise nothing.
#include "controls/QvEditInt64_v002_Number.h"

#include <QLineEdit>
#include <QString>

class TQvEditInt64 : public QLineEdit {
    Q_OBJECT

public:
    explicit TQvEditInt64(QWidget* parent = nullptr);
    ~TQvEditInt64() override;

    // Settings, in the order a dialog assigns them: type, sign, digits, blank, value, text, file.
    // Type, sign and digits recompute minimum, maximum and range text but leave the shown text as
    // it is until the next value or confirmation.
    TQvType QvType() const { return fQvType; }
    void SetfQvType(TQvType value);
    bool QvMinus() const { return fQvMinus; }
    void SetfQvMinus(bool value);
    qint32 QvDigit() const { return fQvDigit; }
    void SetfQvDigit(qint32 value);
    bool QvSpace() const { return fQvSpace; }
    void SetQvSpace(bool value) { fQvSpace = value; }
    qint64 QvInt64() const { return fQvInt64; }
    void SetfQvInt64(qint64 value);
    QString QvText() const { return fQvText; }
    void SetQvText(const QString& value);
    QString QvIniFName() const { return fQvIniFName; }
    void SetQvIniFName(const QString& value) { fQvIniFName = value; }

    qint32 QvStr2IntErr() const { return fQvStr2IntErr; }
    qint32 QvInt2StrErr() const { return fQvInt2StrErr; }
    qint32 QvError() const { return fQvError; }
    qint64 QvMinValue() const { return fQvMinValue; }
    qint64 QvMaxValue() const { return fQvMaxValue; }
    QString QvMinVax() const { return fQvMinMax; }

    // Formatting and parsing by the box's current sign and digit settings.
    QString Dec2StrBin(qint64 Value, qint32& Flg) const;
    QString Dec2StrHex(qint64 Value, qint32& Flg) const;
    QString Dec2StrDec(qint64 Value, qint32& Flg) const;
    qint64 StrBin2Dec(const QString& Text, qint32& Flg) const;
    qint64 StrHex2Dec(const QString& Text, qint32& Flg) const;
    qint64 StrDec2Dec(const QString& Text, qint32& Flg) const;

    // Parses the visible text as an assignment of QvText would; raises nothing.
    void QvStr2Int64();

    // One line "<objectName> = <visible text>" in the file QvIniFName: written anew, appended
    // (the file must exist), or read back. File-system failures throw TFileError.
    void QvSaveIniClear();
    void QvSaveIniAdd();
    void QvReadIni();

signals:
    // Raised after every confirmation by Enter or focus loss, with the box itself as sender.
    void OnQvExecute(TQvEditInt64* Sender);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void SetfMinfMax();
    void SetfQvInt64Sub(qint64 value);
    void Confirm();
    void QvExecute();
    QString IniLine() const;

    TQvType fQvType = TQvType::Dec;
    bool fQvMinus = true;
    qint32 fQvDigit = 1;
    qint64 fQvMaxValue = 0;
    qint64 fQvMinValue = 0;
    QString fQvMinMax;
    bool fQvSpace = true;
    qint64 fQvInt64 = 0;
    QString fQvText;
    qint32 fQvStr2IntErr = 0;
    qint32 fQvInt2StrErr = 0;
    qint32 fQvError = 0;
    QString fQvIniFName = QStringLiteral("Default.ini");
};
