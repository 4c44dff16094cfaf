#include "widgets/stringgrid.h"

#include "core/text.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <algorithm>

int GridModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : std::max(0, m_cells.rowCount() - 1);
}

int GridModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : CellStore::Columns;
}

QVariant GridModel::data(const QModelIndex &index, int role) const
{
    if (role != Qt::DisplayRole || !index.isValid())
        return {};
    return displayText(m_cells.cell(index.column(), index.row() + 1));
}

QVariant GridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || m_cells.rowCount() == 0)
        return {};
    return displayText(m_cells.cell(section, 0));
}

Qt::ItemFlags GridModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    if (index.column() == 0)
        return Qt::ItemIsEnabled;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

void GridModel::setCell(int col, int row, QByteArrayView text)
{
    m_cells.setCell(col, row, text);
    if (row == 0) {
        emit headerDataChanged(Qt::Horizontal, col, col);
    } else {
        const QModelIndex i = index(row - 1, col);
        emit dataChanged(i, i, {Qt::DisplayRole});
    }
}

void GridModel::setRowCount(int rows)
{
    const int before = std::max(0, m_cells.rowCount() - 1);
    const int after = std::max(0, rows - 1);
    if (after > before) {
        beginInsertRows({}, before, after - 1);
        m_cells.resize(rows);
        endInsertRows();
    } else if (after < before) {
        beginRemoveRows({}, after, before - 1);
        m_cells.resize(rows);
        endRemoveRows();
    } else {
        m_cells.resize(rows);
    }
}

void GridModel::insertRow(int row, const CellStore::RowTexts &texts)
{
    beginInsertRows({}, row - 1, row - 1);
    m_cells.insertRow(row, texts);
    endInsertRows();
}

void GridModel::removeRow(int row)
{
    beginRemoveRows({}, row - 1, row - 1);
    m_cells.removeRow(row);
    endRemoveRows();
}

void GridModel::replaceCells(CellStore &&cells)
{
    beginResetModel();
    std::swap(m_cells, cells);
    endResetModel();
}

namespace {

// Draws the cells of the fixed column the way the header row is drawn.
class HeaderStyleDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const QWidget *w = option.widget;
        QStyle *style = w ? w->style() : QApplication::style();
        QStyleOptionHeader header;
        header.rect = option.rect;
        header.state = QStyle::State_Enabled | QStyle::State_Raised;
        header.position = QStyleOptionHeader::Middle;
        header.palette = option.palette;
        // The header style leaves the painter changed; the cells after this one need it as it was.
        painter->save();
        style->drawControl(QStyle::CE_HeaderSection, &header, painter, w);
        // The text as in any cell, so that nothing below its baseline is cut off.
        painter->setFont(option.font);
        painter->setPen(option.palette.color(QPalette::ButtonText));
        const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, w) + 1;
        painter->drawText(option.rect.adjusted(margin, 0, -margin, 0), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                          index.data().toString());
        painter->restore();
    }
};

void setUpView(QTableView *view, int rowHeight)
{
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setTabKeyNavigation(false);
    view->setWordWrap(false);
    view->setCornerButtonEnabled(false);
    view->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    view->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    view->verticalHeader()->hide();
    view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    view->verticalHeader()->setMinimumSectionSize(1);
    view->verticalHeader()->setDefaultSectionSize(rowHeight);
    view->horizontalHeader()->setSectionsClickable(false);
    view->horizontalHeader()->setHighlightSections(false);
    view->horizontalHeader()->setSectionsMovable(false);
    view->horizontalHeader()->setMinimumSectionSize(0);
    view->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    view->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    view->horizontalHeader()->setFixedHeight(rowHeight);
}

} // namespace

StringGrid::StringGrid(QWidget *parent)
    : QTableView(parent)
    , m_model(new GridModel(this))
    , m_fixed(new QTableView(this))
{
    m_model->setRowCount(1);
    setModel(m_model);
    setUpView(this, 19);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setItemDelegateForColumn(0, new HeaderStyleDelegate(this));

    // The fixed column is a second view over the same model, laid over the
    // first column, so it stays in view when the grid scrolls sideways.
    m_fixed->setObjectName(QStringLiteral("fixedColumn"));
    m_fixed->setModel(m_model);
    setUpView(m_fixed, 19);
    m_fixed->setSelectionMode(QAbstractItemView::NoSelection);
    m_fixed->setFocusPolicy(Qt::NoFocus);
    m_fixed->setFrameShape(QFrame::NoFrame);
    m_fixed->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_fixed->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_fixed->setItemDelegateForColumn(0, new HeaderStyleDelegate(m_fixed));
    for (int c = 1; c < CellStore::Columns; ++c)
        m_fixed->setColumnHidden(c, true);
    m_fixed->viewport()->installEventFilter(this);
    viewport()->stackUnder(m_fixed);

    connect(m_fixed->verticalScrollBar(), &QAbstractSlider::valueChanged, verticalScrollBar(), &QAbstractSlider::setValue);
    connect(verticalScrollBar(), &QAbstractSlider::valueChanged, m_fixed->verticalScrollBar(), &QAbstractSlider::setValue);
    connect(horizontalHeader(), &QHeaderView::sectionResized, this, [this](int section, int, int size) {
        if (section == 0) {
            m_fixed->setColumnWidth(0, size);
            placeFixedColumn();
        }
    });
    connect(m_fixed->horizontalHeader(), &QHeaderView::sectionResized, this, [this](int section, int, int size) {
        if (section == 0 && columnWidth(0) != size)
            setColumnWidth(0, size);
    });
    setDefaultColWidth(m_defaultColWidth);
    placeFixedColumn();
}

StringGrid::~StringGrid() = default;

QByteArrayView StringGrid::Cells(int col, int row) const
{
    return m_model->cells().cell(col, row);
}

void StringGrid::setCells(int col, int row, QByteArrayView text)
{
    m_model->setCell(col, row, text);
}

int StringGrid::RowCount() const
{
    return m_model->cells().rowCount();
}

void StringGrid::setRowCount(int rows)
{
    // Never fewer rows than the header and one entry.
    const int before = Row();
    m_model->setRowCount(std::max(rows, 2));
    setCurrentSilently(std::min(before, RowCount() - 1));
}

int StringGrid::Row() const
{
    const QModelIndex current = currentIndex();
    return current.isValid() ? current.row() + 1 : 1;
}

void StringGrid::setRow(int row)
{
    row = std::clamp(row, 1, RowCount() - 1);
    if (row == Row() && currentIndex().isValid())
        return;
    setCurrentSilently(row);
    emit click();
}

void StringGrid::setCurrentSilently(int row)
{
    row = std::clamp(row, 1, std::max(1, RowCount() - 1));
    const QModelIndex index = m_model->index(row - 1, 1);
    selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    ensureRowVisible(row);
}

void StringGrid::ensureRowVisible(int row)
{
    // Vertical only: sideways scrolling stays the user's.
    QScrollBar *bar = verticalScrollBar();
    const int h = DefaultRowHeight();
    const int top = (row - 1) * h;
    const int page = viewport()->height();
    if (top < bar->value())
        bar->setValue(top);
    else if (top + h > bar->value() + page)
        bar->setValue(top + h - page);
}

int StringGrid::pageRows() const
{
    return std::max(1, viewport()->height() / std::max(1, DefaultRowHeight()));
}

void StringGrid::setDefaultColWidth(int width)
{
    m_defaultColWidth = width;
    const int w = std::max(width, 0);
    for (int c = 0; c < CellStore::Columns; ++c)
        setColumnWidth(c, w);
    m_fixed->setColumnWidth(0, w);
    placeFixedColumn();
}

int StringGrid::DefaultRowHeight() const
{
    return verticalHeader()->defaultSectionSize();
}

void StringGrid::setDefaultRowHeight(int height)
{
    for (QTableView *view : {static_cast<QTableView *>(this), m_fixed}) {
        view->verticalHeader()->setDefaultSectionSize(height);
        view->horizontalHeader()->setFixedHeight(height);
    }
    placeFixedColumn();
}

void StringGrid::ensureViewRoom(int rows)
{
    // The views keep some bytes for every row, in each of their two row
    // headers, and Qt does not survive running out of memory while it makes
    // them: an address space too small for them is found out here, before
    // anything changes, and reported as what it is.
    constexpr size_t perRow = 32;
    void *room = std::malloc(size_t(rows) * perRow);
    if (!room)
        throw std::bad_alloc();
    std::free(room);
}

void StringGrid::insertRow(int row, const CellStore::RowTexts &texts)
{
    m_model->insertRow(row, texts);
    setCurrentSilently(row);
}

void StringGrid::deleteRow(int row)
{
    m_model->removeRow(row);
    setCurrentSilently(std::min(row, RowCount() - 1));
}

CellStore StringGrid::replaceCells(CellStore &&cells)
{
    ensureViewRoom(cells.rowCount());
    CellStore old = std::move(cells);
    m_model->replaceCells(std::move(old));
    if (RowCount() < 2)
        m_model->setRowCount(2);
    setCurrentSilently(1);
    return old;
}

void StringGrid::mousePressEvent(QMouseEvent *event)
{
    event->accept();
    if (event->button() != Qt::LeftButton)
        return;
    const QModelIndex index = indexAt(event->position().toPoint());
    if (!index.isValid() || index.column() == 0)
        return;
    setCurrentSilently(index.row() + 1);
    emit click();
}

// Selection follows presses only: no dragging, and the second press of a
// double-click is not a press of its own.
void StringGrid::mouseMoveEvent(QMouseEvent *event) { event->accept(); }
void StringGrid::mouseReleaseEvent(QMouseEvent *event) { event->accept(); }
void StringGrid::mouseDoubleClickEvent(QMouseEvent *event) { event->accept(); }

void StringGrid::keyPressEvent(QKeyEvent *event)
{
    const int last = RowCount() - 1;
    switch (event->key()) {
    case Qt::Key_Up:
    case Qt::Key_Left:
        setRow(Row() - 1);
        break;
    case Qt::Key_Down:
    case Qt::Key_Right:
        setRow(Row() + 1);
        break;
    case Qt::Key_PageUp:
        setRow(Row() - pageRows());
        break;
    case Qt::Key_PageDown:
        setRow(Row() + pageRows());
        break;
    case Qt::Key_Home:
        setRow(1);
        break;
    case Qt::Key_End:
        setRow(last);
        break;
    default:
        // Typing, Enter and F2 edit nothing.
        event->ignore();
        return;
    }
    event->accept();
}

void StringGrid::wheelEvent(QWheelEvent *event)
{
    if (!hasFocus()) {
        QTableView::wheelEvent(event);
        return;
    }
    event->accept();
    m_wheelRemainder += event->angleDelta().y();
    while (m_wheelRemainder >= 120) {
        m_wheelRemainder -= 120;
        setRow(Row() - 1);
    }
    while (m_wheelRemainder <= -120) {
        m_wheelRemainder += 120;
        setRow(Row() + 1);
    }
}

bool StringGrid::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_fixed->viewport())
        return QTableView::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        // A press on a texture name selects nothing, but focuses the grid.
        setFocus(Qt::MouseFocusReason);
        return true;
    case QEvent::MouseButtonRelease:
    case QEvent::MouseMove:
        return true;
    case QEvent::Wheel:
        wheelEvent(static_cast<QWheelEvent *>(event));
        return true;
    default:
        return false;
    }
}

void StringGrid::resizeEvent(QResizeEvent *event)
{
    QTableView::resizeEvent(event);
    placeFixedColumn();
}

void StringGrid::updateGeometries()
{
    QTableView::updateGeometries();
    placeFixedColumn();
}

void StringGrid::placeFixedColumn()
{
    if (!m_fixed)
        return;
    m_fixed->setGeometry(frameWidth(), frameWidth(), columnWidth(0),
                         viewport()->height() + horizontalHeader()->height());
}
