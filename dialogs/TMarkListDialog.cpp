/*
 * Shows rows handed in by the caller as a read-only four-column table with a note above it, and
 * turns the activation of a row into RecordChosen. Show replaces the whole content on each call
 * and keeps the plain record numbers in fRecords, because the cells hold only text formatted for
 * the locale. The activation handler looks a record up by its row index, so the table's rows and
 * fRecords must stay in the same order.
 */
#include "dialogs/TMarkListDialog.h"

#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {
const char* const kCaption = QT_TRANSLATE_NOOP("TMarkListDialog", "マーク一覧");
const char* const kNoMarks = QT_TRANSLATE_NOOP("TMarkListDialog", "マークはありません。Ctrl+M でレコードにマークを付けます。");
// %1 the marks in all, %2 the marks listed.
const char* const kFirstMarks = QT_TRANSLATE_NOOP("TMarkListDialog", "マーク %1 件のうち最初の %2 件です。");
const char* const kColumnRecord = QT_TRANSLATE_NOOP("TMarkListDialog", "レコード");
const char* const kColumnTime = QT_TRANSLATE_NOOP("TMarkListDialog", "時刻");
const char* const kColumnWhy = QT_TRANSLATE_NOOP("TMarkListDialog", "種類");
const char* const kColumnText = QT_TRANSLATE_NOOP("TMarkListDialog", "内容");
constexpr int kWidth = 520;
constexpr int kHeight = 260;
} // namespace

TMarkListDialog::TMarkListDialog(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("MarkList"));
    setWindowTitle(tr(kCaption));
    fNote = new QLabel(this);
    fTable = new QTableWidget(0, 4, this);
    fTable->setObjectName(QStringLiteral("MarkTable"));
    fTable->setHorizontalHeaderLabels({tr(kColumnRecord), tr(kColumnTime), tr(kColumnWhy), tr(kColumnText)});
    fTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    fTable->setSelectionBehavior(QAbstractItemView::SelectRows);
    fTable->setSelectionMode(QAbstractItemView::SingleSelection);
    fTable->verticalHeader()->hide();
    fTable->horizontalHeader()->setStretchLastSection(true);
    connect(fTable, &QAbstractItemView::activated, this, [this](const QModelIndex& index) {
        // An invalid index has row -1, which the first test rejects before the cast to size_t
        // would turn it into a huge number.
        if (index.row() >= 0 && size_t(index.row()) < fRecords.size())
            emit RecordChosen(fRecords[size_t(index.row())]);
    });
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(fNote);
    layout->addWidget(fTable);
    resize(kWidth, kHeight);
}

void TMarkListDialog::Show(const std::vector<TMarkListRow>& rows, qint64 total)
{
    fRecords.clear();
    fTable->setRowCount(int(rows.size()));
    const QLocale locale;
    for (int i = 0; i < int(rows.size()); ++i) {
        const TMarkListRow& row = rows[size_t(i)];
        fRecords.push_back(row.fRecord);
        auto* record = new QTableWidgetItem(locale.toString(row.fRecord));
        record->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        // setItem passes ownership to the table, which deletes the item it replaces, so repeated
        // calls of Show do not pile up items.
        fTable->setItem(i, 0, record);
        fTable->setItem(i, 1, new QTableWidgetItem(row.fTime));
        fTable->setItem(i, 2, new QTableWidgetItem(row.fWhy));
        fTable->setItem(i, 3, new QTableWidgetItem(row.fText));
    }
    fTable->resizeColumnsToContents();
    if (total == 0)
        fNote->setText(tr(kNoMarks));
    else if (total > qint64(rows.size()))
        fNote->setText(tr(kFirstMarks).arg(locale.toString(total), locale.toString(qint64(rows.size()))));
    // With 100 rows of 250 marks the note gives both numbers; with 100 of 100 it is hidden, so the
    // text left from an earlier call does not show.
    fNote->setVisible(total == 0 || total > qint64(rows.size()));
}
