#pragma once
// The two classes of Qt's Wayland client library that a title-bar plugin derives from. The
// library exports them but this system ships no header for them, so they are declared here as
// that library's build lays them out: the virtual functions in their order, no data beyond
// QObject's. The plugin is built only against the Qt release this was checked on, and the
// program picks it only when that same release runs (Startup checks it).
#include <QEventPoint>
#include <QImage>
#include <QMargins>
#include <QObject>
#include <QPointF>
#include <QStringList>

class QPaintDevice;
class QWindow;

namespace QtWaylandClient {

class QWaylandWindow;
class QWaylandInputDevice;

class Q_DECL_IMPORT QWaylandAbstractDecoration : public QObject {
  public:
    enum MarginsType { Full, ShadowsExcluded, ShadowsOnly };

    static const QMetaObject staticMetaObject;
    const QMetaObject* metaObject() const override;
    void* qt_metacast(const char* name) override;
    int qt_metacall(QMetaObject::Call call, int id, void** args) override;

    QWaylandAbstractDecoration();
    ~QWaylandAbstractDecoration() override;

    void update();
    bool isDirty() const;
    QWindow* window() const;
    QWaylandWindow* waylandWindow() const;

    virtual QMargins margins(MarginsType type = Full) const = 0;
    virtual bool handleMouse(QWaylandInputDevice* device, const QPointF& local,
                             const QPointF& global, Qt::MouseButtons buttons,
                             Qt::KeyboardModifiers mods) = 0;
    virtual bool handleTouch(QWaylandInputDevice* device, const QPointF& local,
                             const QPointF& global, QEventPoint::State state,
                             Qt::KeyboardModifiers mods) = 0;

  protected:
    virtual void paint(QPaintDevice* device) = 0;
    void startResize(QWaylandInputDevice* device, Qt::Edges edges, Qt::MouseButtons buttons);
    void startMove(QWaylandInputDevice* device, Qt::MouseButtons buttons);
};

class Q_DECL_IMPORT QWaylandDecorationPlugin : public QObject {
  public:
    static const QMetaObject staticMetaObject;
    const QMetaObject* metaObject() const override;
    void* qt_metacast(const char* name) override;
    int qt_metacall(QMetaObject::Call call, int id, void** args) override;

    explicit QWaylandDecorationPlugin(QObject* parent = nullptr);
    ~QWaylandDecorationPlugin() override;
    virtual QWaylandAbstractDecoration* create(const QString& key, const QStringList& args) = 0;
};

}  // namespace QtWaylandClient

#define QWaylandDecorationFactoryInterface_iid \
    "org.qt-project.Qt.WaylandClient.QWaylandDecorationFactoryInterface.5.4"
