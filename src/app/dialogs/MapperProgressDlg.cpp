/*
 * Shows a map extraction run as a table that grows by one row per NewRow call, with the cell
 * setters writing into the newest row. BeginRun empties the window, the run reports through the
 * overridden setters, and EndRun must follow when it has returned. While m_bRunning is set,
 * closing only records the wish and requests a cancel; EndRun then does the closing.
 */
#include "app/dialogs/MapperProgressDlg.h"

#include "interaction/Interface.h"

#include <QCloseEvent>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>

#include <cmath>

namespace GUI {

namespace {

QProgressBar *Bar(QWidget *parent, int x, int y)
{
    auto *bar = new QProgressBar(parent);
    bar->setRange(0, 100);
    bar->setFixedSize(130, 15);
    bar->setTextVisible(false);
    bar->move(x, y);
    return bar;
}

}  // namespace

MapperProgressDlg::MapperProgressDlg(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("MapperProgressDlg"));
    setWindowTitle(tr("Map extraction results"));
    setFixedSize(815, 325);
    m_pTable = new QTableWidget(0, 6, this);
    m_pTable->setFixedSize(813, 298);
    m_pTable->move(0, 0);
    m_pTable->setHorizontalHeaderLabels(
        {tr("Tile ID"), tr("Region"), tr("Time"), tr("Normal map"), tr("Displacement map"), tr("Surface rate")});
    const int widths[] = {40, 100, 40, 270, 270, 70};
    for (int column = 0; column < 6; ++column)
        m_pTable->setColumnWidth(column, widths[column]);
    m_pTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_pCancel = new QPushButton(tr("Cancel"), this);
    m_pCancel->move(720, 300);
    (new QLabel(tr("Total:"), this))->move(10, 305);
    m_pTotalBar = Bar(this, 60, 305);
    (new QLabel(tr("Tile:"), this))->move(200, 305);
    m_pTileBar = Bar(this, 250, 305);
    connect(m_pCancel, &QPushButton::clicked, this, &MapperProgressDlg::OnCancel);
    // Comes last because children added to a visible parent stay hidden until shown themselves.
    show();
}

void MapperProgressDlg::BeginRun()
{
    // With no current row, SetCell drops text until the first NewRow.
    m_iRow = -1;
    m_pTable->setRowCount(0);
    m_pTileBar->setValue(0);
    m_pTotalBar->setValue(0);
    m_pCancel->setEnabled(true);
    m_bRunning = true;
    m_bCloseAfterRun = false;
    show();
    raise();
}

void MapperProgressDlg::EndRun()
{
    // Cleared before close(), since closeEvent and reject would otherwise refuse and ask for
    // another cancel.
    m_bRunning = false;
    m_pCancel->setEnabled(false);
    if (m_bCloseAfterRun) {
        m_bCloseAfterRun = false;
        close();
    }
}

void MapperProgressDlg::NewRow(double progress, unsigned total)
{
    ++m_iRow;
    m_pTable->setRowCount(m_iRow + 1);
    m_pTable->setRowHeight(m_iRow, 20);
    // Written as a negation so that NaN becomes 0 as well as negative values.
    if (!(progress >= 0.0))
        progress = 0.0;
    // The fraction drives the tile bar and the whole value the total bar: progress 2.25 of 4 gives
    // 25 and 56. A total of zero shows 0 instead of dividing.
    m_pTileBar->setValue(int((progress - std::floor(progress)) * 100.0));
    m_pTotalBar->setValue(total ? std::min(100, int(progress * 100.0 / double(total))) : 0);
}

void MapperProgressDlg::SetCell(int column, const QString &text, Qt::Alignment alignment)
{
    // A cell before the first row has nowhere to go.
    if (m_iRow < 0)
        return;
    auto *item = new QTableWidgetItem(text);
    item->setTextAlignment(alignment);
    // The table owns the item and deletes the one it replaces, so the time, split and skipped
    // texts overwrite each other in column 2.
    m_pTable->setItem(m_iRow, column, item);
}

void MapperProgressDlg::SetTileId(int id)
{
    SetCell(0, QString::number(id));
    if (m_iRow >= 0)
        m_pTable->scrollToItem(m_pTable->item(m_iRow, 0));
}

void MapperProgressDlg::SetRegion(float uMin, float vMin, float uMax, float vMax)
{
    // The corners 0, 0 and 0.5, 1 read "0.00:0.00-0.50:1.00".
    SetCell(1, QString::asprintf("%.02f:%.02f-%.02f:%.02f", double(uMin), double(vMin), double(uMax), double(vMax)));
}

void MapperProgressDlg::SetTime(unsigned milliseconds)
{
    SetCell(2, QString::asprintf("%.1fs", double(milliseconds) * 0.001));
}

void MapperProgressDlg::SetSplit() { SetCell(2, tr("Splitted")); }

void MapperProgressDlg::SetSkipped() { SetCell(2, tr("Skipped")); }

void MapperProgressDlg::SetNormalMapName(const QString &path) { SetCell(3, path, Qt::AlignJustify | Qt::AlignVCenter); }

void MapperProgressDlg::SetDisplacementMapName(const QString &path)
{
    SetCell(4, path, Qt::AlignJustify | Qt::AlignVCenter);
}

// The percentage is cut, not rounded: 0.756 shows as 75%.
void MapperProgressDlg::SetSurfaceRate(double rate) { SetCell(5, QString::asprintf("%d%%", int(rate * 100.0))); }

void MapperProgressDlg::Finish()
{
    m_pTileBar->setValue(100);
    m_pTotalBar->setValue(100);
    // The run still counts as running until EndRun, so a close in between is only remembered.
    m_pCancel->setEnabled(false);
}

void MapperProgressDlg::CancelAndCloseAfterRun()
{
    // Set before the cancel goes out, so that it already holds if a receiver of the signal ends
    // the run at once.
    m_bCloseAfterRun = true;
    if (m_pCancel->isEnabled())
        OnCancel();
}

void MapperProgressDlg::reject()
{
    if (m_bRunning) {
        CancelAndCloseAfterRun();
        return;
    }
    QDialog::reject();
}

void MapperProgressDlg::closeEvent(QCloseEvent *event)
{
    if (m_bRunning) {
        CancelAndCloseAfterRun();
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void MapperProgressDlg::OnCancel()
{
    // The flag is set before the signal, so receivers already find it; without an Interface the
    // signal alone carries the request.
    if (Interface *controller = Interface::Get())
        controller->m_bCancel = true;
    emit cancelRequested();
}

}  // namespace GUI
