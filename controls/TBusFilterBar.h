#pragma once
// The bar above the bus table that narrows its rows: a device (talker or listener), a kind, rows
// with warnings only, a text the row contains, a time range; every field set must hold. Each
// change takes effect at once. A field whose value is no address or time is marked and left out
// until it is mended. Beside the fields, how many rows are shown of how many.
#include <QStringList>
#include <QWidget>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;

class TBusFilterBar : public QWidget {
    Q_OBJECT

public:
    explicit TBusFilterBar(QWidget* parent = nullptr);

    // The conditions of the fields set (TBusFilter::FromConditions); the fields in error are marked
    // and left out.
    QStringList Conditions();
    void ShowCount(qint64 shown, qint64 total);
    QString CountText() const;

    QLineEdit* DeviceEdit() const { return fDevice; }
    QComboBox* KindBox() const { return fKind; }
    QCheckBox* WarningsBox() const { return fWarnings; }
    QLineEdit* TextEdit() const { return fText; }
    QLineEdit* FromEdit() const { return fFrom; }
    QLineEdit* ToEdit() const { return fTo; }

signals:
    void Changed();

private:
    // The condition of `edit` ("name=value"), empty when the field is empty or in error; marks it.
    QString Condition(QLineEdit* edit, const char* name, const char* problem);

    QLineEdit* fDevice;
    QComboBox* fKind;
    QCheckBox* fWarnings;
    QLineEdit* fText;
    QLineEdit* fFrom;
    QLineEdit* fTo;
    QLabel* fCount;
};
