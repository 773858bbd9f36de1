/*
 * Gives self-drawn and windowless controls an accessibility interface through a factory installed
 * in Qt. An AreaWidget holds the role, names and grid cells; TAccessibleArea writes them, and
 * AreaAccessible and CellAccessible read them back whenever Qt asks, so the interfaces keep no
 * copies. Changes are announced through Notify. Key and focus events travel the other way, from
 * the widget through RunGuarded to the control's KeyDown, DoEnter and DoExit. The factory has to
 * be installed before Qt first builds an interface for a widget, which is why both the area's
 * constructor and SetAccessibleRole install it.
 */
#include "widgets/Accessible.h"

#include <QAccessibleWidget>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <vector>

namespace {

// The dynamic property that carries a role chosen with pfm::SetAccessibleRole.
constexpr char kRoleProperty[] = "pfmAccessibleRole";

QString ToQString(const std::string& s) {
    return QString::fromStdString(s);
}

// Accepts a null interface, so callers can pass on the result of a lookup unchecked. Nothing is
// sent while no accessibility client is active.
void Notify(QAccessibleInterface* iface, QAccessible::Event type) {
    if (!iface || !QAccessible::isActive()) return;
    QAccessibleEvent event(iface, type);
    QAccessible::updateAccessibility(&event);
}

// The widget of a TAccessibleArea: paints nothing, takes no mouse input, holds what the
// accessibility interface reports, so that the interface never reaches a destroyed control.
class AreaWidget : public QWidget {
  public:
    AreaWidget() {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        setFocusPolicy(Qt::NoFocus);
    }

    // The control that receives this widget's events. The control's destructor sets it to null, so
    // every handler tests it before use.
    TAccessibleArea* area = nullptr;
    QAccessible::Role role = QAccessible::Client;
    std::string name, description;
    // A rows or columns value of 0 means there is no grid. Otherwise cells holds rows * columns
    // names, row by row, and current is an index into it.
    int rows = 0, columns = 0, current = 0;
    std::vector<std::string> cells;

    // Computes both edges of a cell by the same formula, so neighbours share an edge and the
    // rounding leaves no gap. With width 105 and 10 columns, column 0 spans 0 to 10, column 1
    // spans 10 to 21, and the last one ends exactly at 105. It divides by rows and columns, so it
    // needs a grid that is not empty.
    QRect CellRect(int index) const {
        const int row = index / columns, column = index % columns;
        const int x0 = column * width() / columns, x1 = (column + 1) * width() / columns;
        const int y0 = row * height() / rows, y1 = (row + 1) * height() / rows;
        return QRect(x0, y0, x1 - x0, y1 - y0);
    }

  protected:
    void paintEvent(QPaintEvent*) override {}

    void keyPressEvent(QKeyEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
};

class CellAccessible;

// The interface of an area: a role and name of its own, and as a grid a table of cells.
class AreaAccessible : public QAccessibleWidget, public QAccessibleTableInterface {
  public:
    explicit AreaAccessible(AreaWidget* w) : QAccessibleWidget(w, w->role) {}
    // Each cell interface holds a plain pointer to this object, so the cells must go before it
    // does.
    ~AreaAccessible() override { DropCells(); }

    AreaWidget* Area() const { return static_cast<AreaWidget*>(widget()); }

    // Read from the widget at each call, not from the role given to the base class at
    // construction, so a later SetRole shows in the answer.
    QAccessible::Role role() const override { return Area()->role; }
    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Name) return ToQString(Area()->name);
        if (t == QAccessible::Description) return ToQString(Area()->description);
        return QAccessibleWidget::text(t);
    }
    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        if (Area()->columns > 0) s.readOnly = true;
        return s;
    }
    void* interface_cast(QAccessible::InterfaceType t) override {
        // The table interface is offered only once there are columns; a plain area stays an
        // ordinary widget to its clients. The cast to the exact base matters because the result
        // travels as void*, and with two bases their addresses differ.
        if (t == QAccessible::TableInterface && Area()->columns > 0)
            return static_cast<QAccessibleTableInterface*>(this);
        return QAccessibleWidget::interface_cast(t);
    }

    int childCount() const override { return int(Area()->cells.size()); }
    QAccessibleInterface* child(int index) const override;
    int indexOfChild(const QAccessibleInterface* child) const override;
    QAccessibleInterface* childAt(int x, int y) const override {
        const AreaWidget* w = Area();
        if (w->columns <= 0) return nullptr;
        // Qt passes screen coordinates, while the cell arithmetic needs them relative to the
        // widget. With 10 columns over a width of 105, x = 50 gives 500 / 105 = 4, the fifth
        // column.
        const QPoint p = w->mapFromGlobal(QPoint(x, y));
        if (!w->rect().contains(p)) return nullptr;
        const int column = std::min(w->columns - 1, p.x() * w->columns / std::max(1, w->width()));
        const int row = std::min(w->rows - 1, p.y() * w->rows / std::max(1, w->height()));
        return child(row * w->columns + column);
    }
    QAccessibleInterface* focusChild() const override {
        // Without the focus, or without cells, no child is focused and the area answers for
        // itself.
        if (!Area()->hasFocus() || Area()->cells.empty()) return nullptr;
        return child(Area()->current);
    }

    // QAccessibleTableInterface
    QAccessibleInterface* caption() const override { return nullptr; }
    QAccessibleInterface* summary() const override { return nullptr; }
    QAccessibleInterface* cellAt(int row, int column) const override {
        const AreaWidget* w = Area();
        // Row and column are checked separately because a product alone would hide the error: in a
        // grid of 10 columns, row 0 and column 10 would give index 10, the first cell of row 1.
        if (row < 0 || row >= w->rows || column < 0 || column >= w->columns) return nullptr;
        return child(row * w->columns + column);
    }
    int selectedCellCount() const override { return 0; }
    QList<QAccessibleInterface*> selectedCells() const override { return {}; }
    // Columns are lettered from A, so column 2 is "C"; from column 26 on the description is empty.
    // Rows, in contrast, are numbered from 1.
    QString columnDescription(int column) const override {
        return column >= 0 && column < 26 ? QString(QChar('A' + column)) : QString();
    }
    QString rowDescription(int row) const override { return QString::number(row + 1); }
    int selectedColumnCount() const override { return 0; }
    int selectedRowCount() const override { return 0; }
    int columnCount() const override { return Area()->columns; }
    int rowCount() const override { return Area()->rows; }
    QList<int> selectedColumns() const override { return {}; }
    QList<int> selectedRows() const override { return {}; }
    bool isColumnSelected(int) const override { return false; }
    bool isRowSelected(int) const override { return false; }
    bool selectRow(int) override { return false; }
    bool selectColumn(int) override { return false; }
    bool unselectRow(int) override { return false; }
    bool unselectColumn(int) override { return false; }
    void modelChange(QAccessibleTableModelChangeEvent*) override {}

    // The interfaces of the cells, made on first use and registered with Qt, which hands out
    // their ids on the bus; they go when the area's interface goes.
    void DropCells() {
        // An id of 0 marks a cell whose interface was not yet asked for. Deleting through Qt
        // removes the registration along with the object, so the interfaces must not be deleted
        // directly.
        for (QAccessible::Id id : cellIds_)
            if (id) QAccessible::deleteAccessibleInterface(id);
        cellIds_.clear();
    }

  private:
    // One id per cell index, filled in by child(). It is mutable because child() is const in Qt's
    // interface yet creates cells on demand.
    mutable std::vector<QAccessible::Id> cellIds_;
};

// One cell of the grid, known only by its table and index; name, place and focus are looked up in
// the AreaWidget at each call. It has no QObject behind it, so Qt cannot find it from an object
// and it has to be registered by hand in AreaAccessible::child.
class CellAccessible : public QAccessibleInterface, public QAccessibleTableCellInterface {
  public:
    CellAccessible(AreaAccessible* table, int index) : table_(table), index_(index) {}

    bool isValid() const override { return table_->isValid(); }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return table_->window(); }
    QAccessibleInterface* focusChild() const override { return nullptr; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* parent() const override { return table_; }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QString text(QAccessible::Text t) const override {
        const AreaWidget* w = table_->Area();
        // Only the name is answered; other kinds of text are empty, as is an index beyond the
        // current cells.
        if (t != QAccessible::Name || index_ >= int(w->cells.size())) return QString();
        return ToQString(w->cells[std::size_t(index_)]);
    }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override {
        const AreaWidget* w = table_->Area();
        const QRect r = w->CellRect(index_);
        return QRect(w->mapToGlobal(r.topLeft()), r.size());
    }
    QAccessible::Role role() const override { return QAccessible::Cell; }
    QAccessible::State state() const override {
        const AreaWidget* w = table_->Area();
        QAccessible::State s;
        s.focusable = true;
        s.readOnly = true;
        // Focus belongs to the area's widget. A cell counts as focused when that widget has the
        // focus and the cell is the current one.
        s.focused = w->hasFocus() && w->current == index_;
        s.active = s.focused;
        s.invisible = !w->isVisible();
        return s;
    }
    void* interface_cast(QAccessible::InterfaceType t) override {
        if (t == QAccessible::TableCellInterface)
            return static_cast<QAccessibleTableCellInterface*>(this);
        return nullptr;
    }

    // QAccessibleTableCellInterface
    bool isSelected() const override { return false; }
    QList<QAccessibleInterface*> columnHeaderCells() const override { return {}; }
    QList<QAccessibleInterface*> rowHeaderCells() const override { return {}; }
    // The inverse of row * columns + column: in a grid of 10 columns, index 23 is column 3 of row
    // 2.
    int columnIndex() const override { return index_ % table_->Area()->columns; }
    int rowIndex() const override { return index_ / table_->Area()->columns; }
    int columnExtent() const override { return 1; }
    int rowExtent() const override { return 1; }
    QAccessibleInterface* table() const override { return table_; }

  private:
    AreaAccessible* table_;
    int index_;
};

// Returns the interface of a cell, creating and registering it on the first request and finding it
// by its id afterwards, so a cell keeps one identity for its clients. An index out of range gives
// null. The id list is sized before the reference into it is taken, since resizing could move the
// elements.
QAccessibleInterface* AreaAccessible::child(int index) const {
    if (index < 0 || index >= childCount()) return nullptr;
    if (cellIds_.size() < Area()->cells.size()) cellIds_.resize(Area()->cells.size(), 0);
    QAccessible::Id& id = cellIds_[std::size_t(index)];
    if (!id)
        id = QAccessible::registerAccessibleInterface(
            new CellAccessible(const_cast<AreaAccessible*>(this), index));
    return QAccessible::accessibleInterface(id);
}

// Compares registered ids and looks only among cells already created. An interface that is none of
// them gives -1.
int AreaAccessible::indexOfChild(const QAccessibleInterface* child) const {
    if (!child) return -1;
    const QAccessible::Id id = QAccessible::uniqueId(const_cast<QAccessibleInterface*>(child));
    for (std::size_t i = 0; i < cellIds_.size(); ++i)
        if (cellIds_[i] == id) return int(i);
    return -1;
}

// A control we draw ourselves with a role of its own (an animation as an image …).
class RoleAccessible : public QAccessibleWidget {
  public:
    RoleAccessible(QWidget* w, QAccessible::Role role) : QAccessibleWidget(w, role) {}
    // Reports no children even if the widget has some, so that clients meet it as a single item.
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
};

// The area is tested first, with dynamic_cast because AreaWidget declares no Q_OBJECT for
// qobject_cast to work with. Other widgets qualify only if they carry the role property; null for
// the rest leaves them to Qt's other factories.
QAccessibleInterface* Factory(const QString&, QObject* object) {
    if (auto* area = dynamic_cast<AreaWidget*>(object)) return new AreaAccessible(area);
    auto* widget = qobject_cast<QWidget*>(object);
    if (!widget) return nullptr;
    const QVariant role = widget->property(kRoleProperty);
    if (!role.isValid()) return nullptr;
    return new RoleAccessible(widget, QAccessible::Role(role.toInt()));
}

void InstallFactory() {
    // The initialiser of the static runs once, however many controls ask for the factory.
    static const bool installed = [] {
        QAccessible::installFactory(&Factory);
        return true;
    }();
    (void)installed;
}

// Goes through the area's own interface, so the cell is created if needed. Null comes back when
// there is no interface or the index is out of range.
QAccessibleInterface* CellInterface(AreaWidget* w, int index) {
    QAccessibleInterface* table = QAccessible::queryAccessibleInterface(w);
    return table ? table->child(index) : nullptr;
}

void AreaWidget::keyPressEvent(QKeyEvent* e) {
    int key = VirtualKeyOf(e->key());
    // A key without a virtual key code, or an area whose control is gone, gets the plain widget
    // treatment.
    if (!area || !key) {
        QWidget::keyPressEvent(e);
        return;
    }
    const TShiftState shift = ShiftOf(e->modifiers());
    // The handler may destroy the control and this widget with it. The guarded pointer notices,
    // and no member or event handling is touched after that.
    QPointer<AreaWidget> self(this);
    RunGuarded([&] { area->KeyDown(key, shift); });
    if (!self) return;
    // KeyDown takes the key by reference; a handler that sets it to 0 has used the key up, and the
    // event goes no further.
    if (key == 0)
        e->accept();
    else
        QWidget::keyPressEvent(e);  // ignored: the form gets it (Enter, Escape …)
}

void AreaWidget::focusInEvent(QFocusEvent* e) {
    QWidget::focusInEvent(e);
    if (area) RunGuarded([this] { area->DoEnter(); });
    // Qt reports the area's own focus after this event; the current cell follows it, so that
    // the cell is what screen readers are left with.
    QPointer<AreaWidget> self(this);
    // The zero delay runs this once the current event is finished. By then the focus may have
    // moved on or the grid changed, so both are tested again.
    QTimer::singleShot(0, this, [self] {
        if (self && self->hasFocus() && !self->cells.empty())
            Notify(CellInterface(self, self->current), QAccessible::Focus);
    });
}

void AreaWidget::focusOutEvent(QFocusEvent* e) {
    QWidget::focusOutEvent(e);
    if (area) RunGuarded([this] { area->DoExit(); });
}

}  // namespace

namespace pfm {

void SetAccessibleName(TWinControl* control, const std::string& name) {
    if (control && control->Widget()) control->Widget()->setAccessibleName(ToQString(name));
}

void SetAccessibleDescription(TWinControl* control, const std::string& description) {
    if (control && control->Widget())
        control->Widget()->setAccessibleDescription(ToQString(description));
}

void SetAccessibleRole(TWinControl* control, QAccessible::Role role) {
    InstallFactory();
    // Stored as an int property, which Factory reads when Qt asks for the widget's interface.
    if (control && control->Widget()) control->Widget()->setProperty(kRoleProperty, int(role));
}

}  // namespace pfm

// The guarded pointer turns null by itself if the widget is destroyed before the control, so the
// accessors test W() first. The none string gives the getters that return a reference something to
// refer to in that case.
struct TAccessibleArea::Impl {
    QPointer<AreaWidget> widget;
    std::string none;
    AreaWidget* W() const { return widget.data(); }
    QAccessibleInterface* Self() const {
        return W() ? QAccessible::queryAccessibleInterface(W()) : nullptr;
    }
};

namespace {
AreaWidget* NewAreaWidget() {
    // Comes before the widget exists, so that its first interface is already an AreaAccessible.
    InstallFactory();
    return new AreaWidget();
}
}  // namespace

TAccessibleArea::TAccessibleArea(TComponent* AOwner)
    : TWinControl(AOwner, NewAreaWidget()), a_(std::make_unique<Impl>()) {
    // The cast holds because the widget handed to the base class came from NewAreaWidget. Until
    // area is set, the widget's events reach no control.
    a_->widget = static_cast<AreaWidget*>(Widget());
    a_->widget->area = this;
    SetBounds(0, 0, 105, 105);
}

TAccessibleArea::~TAccessibleArea() {
    // Cuts the way back first, so that events arriving while the widget is torn down do not call
    // into a destroyed control.
    if (a_->widget) a_->widget->area = nullptr;
}

QAccessible::Role TAccessibleArea::Role() const {
    return a_->W() ? a_->W()->role : QAccessible::Client;
}

void TAccessibleArea::SetRole(QAccessible::Role role) {
    if (a_->W()) a_->W()->role = role;
}

const std::string& TAccessibleArea::AccessibleName() const {
    return a_->W() ? a_->W()->name : a_->none;
}

void TAccessibleArea::SetAccessibleName(const std::string& name) {
    AreaWidget* w = a_->W();
    // An unchanged name returns here, so setting it repeatedly does not make screen readers speak
    // again.
    if (!w || w->name == name) return;
    w->name = name;
    Notify(a_->Self(), QAccessible::NameChanged);
}

const std::string& TAccessibleArea::AccessibleDescription() const {
    return a_->W() ? a_->W()->description : a_->none;
}

void TAccessibleArea::SetAccessibleDescription(const std::string& description) {
    AreaWidget* w = a_->W();
    if (!w || w->description == description) return;
    w->description = description;
    Notify(a_->Self(), QAccessible::DescriptionChanged);
}

void TAccessibleArea::SetGrid(int rows, int columns) {
    AreaWidget* w = a_->W();
    if (!w) return;
    rows = std::max(rows, 0);
    columns = std::max(columns, 0);
    // The old cell interfaces go before the sizes change, because they carry indexes of the old
    // grid and compute their row and column from the widget's current counts. Clients receive new
    // ones on their next request.
    if (QAccessible::isActive())
        if (auto* self = dynamic_cast<AreaAccessible*>(a_->Self())) self->DropCells();
    w->rows = rows;
    w->columns = columns;
    // Negative sizes were raised to 0 above, so the product is not negative here; with either side
    // 0 there are no cells.
    w->cells.assign(std::size_t(rows * columns), std::string());
    w->current = 0;
    w->role = QAccessible::Canvas;
}

int TAccessibleArea::Rows() const {
    return a_->W() ? a_->W()->rows : 0;
}

int TAccessibleArea::Columns() const {
    return a_->W() ? a_->W()->columns : 0;
}

std::string TAccessibleArea::CellName(int index) const {
    const AreaWidget* w = a_->W();
    if (!w || index < 0 || index >= int(w->cells.size())) return std::string();
    return w->cells[std::size_t(index)];
}

void TAccessibleArea::SetCellName(int index, const std::string& name) {
    AreaWidget* w = a_->W();
    if (!w || index < 0 || index >= int(w->cells.size())) return;
    std::string& cell = w->cells[std::size_t(index)];
    if (cell == name) return;
    cell = name;
    // Tested before CellInterface is called, since that call would create interfaces nobody
    // listens to.
    if (QAccessible::isActive()) Notify(CellInterface(w, index), QAccessible::NameChanged);
}

int TAccessibleArea::CurrentCell() const {
    return a_->W() ? a_->W()->current : 0;
}

void TAccessibleArea::SetCurrentCell(int index) {
    AreaWidget* w = a_->W();
    if (!w || index < 0 || index >= int(w->cells.size())) return;
    w->current = index;
    // No test for an unchanged index: calling this again for the same cell makes its name be read
    // anew.
    if (w->hasFocus() && QAccessible::isActive())
        Notify(CellInterface(w, index), QAccessible::Focus);
}

void TAccessibleArea::MoveCurrentCellQuietly(int index) {
    AreaWidget* w = a_->W();
    if (w && index >= 0 && index < int(w->cells.size())) w->current = index;
}

// Key stays a reference all the way to the handler, which is how a handler's 0 gets back to
// AreaWidget::keyPressEvent.
void TAccessibleArea::KeyDown(int& Key, TShiftState Shift) {
    if (OnKeyDown) OnKeyDown(this, Key, Shift);
}

void TAccessibleArea::DoEnter() {
    if (OnEnter) OnEnter(this);
}

void TAccessibleArea::DoExit() {
    if (OnExit) OnExit(this);
}
