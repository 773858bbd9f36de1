#pragma once
// The classic title bar and frame for the program's windows under a Wayland compositor that
// leaves decorations to its clients: a navy caption with the small icon and the title, raised
// buttons (close always, minimise and maximise where the window offers them) and a raised frame.
#include "decoration/WaylandDecorationApi.h"
#include "look/CaptionLayout.h"

class ClassicDecoration : public QtWaylandClient::QWaylandAbstractDecoration {
    Q_OBJECT
  public:
    ClassicDecoration();
    QMargins margins(MarginsType type = Full) const override;
    bool handleMouse(QtWaylandClient::QWaylandInputDevice* device, const QPointF& local,
                     const QPointF& global, Qt::MouseButtons buttons,
                     Qt::KeyboardModifiers mods) override;
    bool handleTouch(QtWaylandClient::QWaylandInputDevice* device, const QPointF& local,
                     const QPointF& global, QEventPoint::State state,
                     Qt::KeyboardModifiers mods) override;

  protected:
    void paint(QPaintDevice* device) override;

  private:
    bool IsActive() const;
    void FocusMoved();
    void Redraw();  // marks the title bar for painting and has the window draw a frame
    QSize Outer() const;
    caption::Layout Current() const;
    // A press on a button arms it; the release over the same button acts.
    bool Press(QtWaylandClient::QWaylandInputDevice* device, QPoint at, Qt::MouseButtons buttons);
    void Release(QPoint at);
    void Act(caption::Part part);

    caption::Part armed_ = caption::Part::None;
    bool pressedInside_ = false;  // the armed button is drawn pushed while the pointer is on it
    Qt::MouseButtons last_;
    bool paintedActive_ = false;
};

class ClassicDecorationPlugin : public QtWaylandClient::QWaylandDecorationPlugin {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QWaylandDecorationFactoryInterface_iid FILE "pentix-classic.json")
  public:
    QtWaylandClient::QWaylandAbstractDecoration* create(const QString& key,
                                                        const QStringList& args) override;
};
