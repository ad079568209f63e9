#pragma once
// TMarkListDialog: the capture's marks in a small window that stays open beside the main window.
// The main window fills it (Show) whenever the marks or the capture change; a double-click or Enter
// on a row asks for its record. The dialog never reads the capture itself.
#include <QDialog>
#include <QString>
#include <vector>

class QLabel;
class QTableWidget;

struct TMarkListRow {
    qint64 fRecord = 0;
    QString fTime; // empty without times
    QString fWhy;  // who set it: the user, or the trigger's condition
    QString fText; // the record's quick line
};

class TMarkListDialog : public QDialog {
    Q_OBJECT

public:
    explicit TMarkListDialog(QWidget* parent = nullptr);

    // The rows of the first marks, of `total` marks in all.
    void Show(const std::vector<TMarkListRow>& rows, qint64 total);
    QTableWidget* Table() const { return fTable; }

signals:
    void RecordChosen(qint64 record);

private:
    QLabel* fNote;
    QTableWidget* fTable;
    std::vector<qint64> fRecords;
};
