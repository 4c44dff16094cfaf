#pragma once

#include "core/cellstore.h"

#include <QAbstractTableModel>
#include <QTableView>

// The model behind the grid: row 0 of the store is the header row, the
// model's rows are the store's rows 1 and on.
class GridModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    const CellStore &cells() const { return m_cells; }
    void setCell(int col, int row, QByteArrayView text);
    void setRowCount(int rows);
    void insertRow(int row, const CellStore::RowTexts &texts);
    void removeRow(int row);
    void replaceCells(CellStore &&cells);

private:
    CellStore m_cells;
};

// A string grid of five columns: a fixed header row and a fixed first
// column drawn in header style (it stays in view when the grid scrolls
// sideways and cannot be selected), whole-row selection of exactly one row,
// no editing. Rows are numbered as the grid's: 0 is the header row.
//
// click() is the grid's click event. It follows a left press on a cell of
// columns 1 to 4 of an entry (also on the current row), a key that moves the
// current row, a wheel notch while the grid has the focus, and setRow() to
// another row; never a row-count change, a cell write, a press on column 0
// or the header, a right press or the second press of a double-click.
class StringGrid : public QTableView
{
    Q_OBJECT
    Q_PROPERTY(int RowCount READ RowCount WRITE setRowCount)
    Q_PROPERTY(int DefaultColWidth READ DefaultColWidth WRITE setDefaultColWidth)
    Q_PROPERTY(int DefaultRowHeight READ DefaultRowHeight WRITE setDefaultRowHeight)
public:
    explicit StringGrid(QWidget *parent = nullptr);
    ~StringGrid() override;

    QByteArrayView Cells(int col, int row) const;
    void setCells(int col, int row, QByteArrayView text);

    int RowCount() const;
    void setRowCount(int rows);

    int Row() const;
    void setRow(int row);

    int DefaultColWidth() const { return m_defaultColWidth; }
    void setDefaultColWidth(int width);
    int DefaultRowHeight() const;
    void setDefaultRowHeight(int height);

    // Inserts an entry row before row `row` with the given texts; silent.
    void insertRow(int row, const CellStore::RowTexts &texts);
    // Removes an entry row; silent.
    void deleteRow(int row);
    // Replaces every row (header included) at once; silent. Returns the old ones.
    CellStore replaceCells(CellStore &&cells);

    GridModel *gridModel() const { return m_model; }
    QTableView *fixedColumnView() const { return m_fixed; }

signals:
    void click();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void keyboardSearch(const QString &) override {}
    void updateGeometries() override;

private:
    void setCurrentSilently(int row);
    // Throws std::bad_alloc unless the views have room for that many rows.
    static void ensureViewRoom(int rows);
    int pageRows() const;
    void placeFixedColumn();
    void ensureRowVisible(int row);
    bool eventFilter(QObject *watched, QEvent *event) override;

    GridModel *m_model;
    QTableView *m_fixed;
    int m_defaultColWidth = 80;
    int m_wheelRemainder = 0;
};
