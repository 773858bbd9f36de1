#include "Strips.h"

#include <QPainter>
#include <QPainterPath>
#include <QtMath>
#include <cmath>
#include <cstring>
#include <functional>

#include "Indexed.h"
#include "Samples.h"

namespace artwork {

namespace {

// Soft edges are blended toward a neutral dialog grey, not toward the key colour.
constexpr QRgb kMatte = qRgb(212, 212, 212);

using DrawFrame = std::function<void(QPainter&, int frame)>;

// Draws `frames` frames of `frameW` × `frameH` (each in a design space `design` units wide) side
// by side on a strip `stripW` wide, then reduces the strip to 8-bit indexed colour.
QImage strip(int frames, int frameW, int frameH, int stripW, QRgb key, qreal design,
             const DrawFrame& draw) {
    QImage out(stripW, frameH, QImage::Format_RGB32);
    out.fill(key);
    for (int f = 0; f < frames; ++f) {
        QImage samples = sampleCanvas(QSize(frameW, frameH));
        {
            QPainter p(&samples);
            p.scale(kSamples * frameW / design, kSamples * frameW / design);
            draw(p, f);
        }
        const QImage flat = flatten(reduceSamples(samples), key, kMatte);
        for (int y = 0; y < frameH; ++y)
            std::memcpy(out.scanLine(y) + f * frameW * sizeof(QRgb), flat.constScanLine(y),
                        frameW * sizeof(QRgb));
    }
    return toIndexed8(out, key);
}

QPen pen(QColor c, qreal w) {
    return QPen(c, w, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

void shape(QPainter& p, const QPainterPath& path, QColor fill, QColor line, qreal w) {
    p.setPen(w > 0 ? pen(line, w) : Qt::NoPen);
    p.setBrush(fill);
    p.drawPath(path);
}

QPainterPath ellipse(QPointF c, qreal rx, qreal ry) {
    QPainterPath path;
    path.addEllipse(c, rx, ry);
    return path;
}

// Cel shading: the part of `body` that a copy moved by `offset` does not cover, in `shade`.
void shadeEdge(QPainter& p, const QPainterPath& body, QPointF offset, QColor shade) {
    p.setPen(Qt::NoPen);
    p.setBrush(shade);
    p.drawPath(body.subtracted(body.translated(offset)));
}

QPainterPath star(QPointF c, qreal outer, qreal inner, int points, qreal turnDeg) {
    QPainterPath path;
    for (int i = 0; i < points * 2; ++i) {
        const qreal a = qDegreesToRadians(turnDeg - 90 + i * 180.0 / points);
        const qreal r = i % 2 ? inner : outer;
        const QPointF pt = c + QPointF(std::cos(a) * r, std::sin(a) * r);
        i ? path.lineTo(pt) : path.moveTo(pt);
    }
    path.closeSubpath();
    return path;
}

// ---------------------------------------------------------------------------------------------
// The red head with long ears (64 × 64): the computer's face in the options dialog. The ears
// flap in turn, the head bobs and the eyes roll round, so three frames loop without a jump.

const QColor kRedLine(95, 10, 15);
const QColor kRed(222, 38, 32);
const QColor kRedShade(168, 18, 22);
const QColor kRedLight(250, 110, 90);
const QColor kEarInner(255, 150, 135);
const QColor kEyeWhite(250, 250, 244);
const QColor kInk(25, 15, 20);

void drawHead(QPainter& p, int frame) {
    const qreal phase = frame * 2 * M_PI / 3;
    p.translate(0, 1.5 + 1.2 * std::sin(phase + 0.6));

    // Ears first, so the head covers their roots.
    for (int side : {-1, 1}) {
        const qreal lean = side * (14 + 11 * std::sin(phase + (side > 0 ? M_PI : 0)));
        p.save();
        p.translate(32 + side * 8.5, 27);
        p.rotate(lean);
        QPainterPath ear;
        ear.moveTo(-6, 2);
        ear.cubicTo(-8.5, -10, -6, -20, 0, -25);
        ear.cubicTo(6, -20, 8.5, -10, 6, 2);
        ear.closeSubpath();
        shape(p, ear, kRed, kRedLine, 0);
        shadeEdge(p, ear, QPointF(-side * 2.2, 0), kRedShade);
        QPainterPath inner;
        inner.moveTo(-2.8, 0);
        inner.cubicTo(-4.2, -9, -2.8, -16, 0, -19.5);
        inner.cubicTo(2.8, -16, 4.2, -9, 2.8, 0);
        inner.closeSubpath();
        shape(p, inner, kEarInner, kEarInner, 0);
        p.setPen(pen(kRedLine, 1.8));
        p.setBrush(Qt::NoBrush);
        p.drawPath(ear);
        p.restore();
    }

    const QPainterPath head = ellipse({32, 42}, 19, 17);
    shape(p, head, kRed, kRedLine, 0);
    shadeEdge(p, head, {-3.5, -3.5}, kRedShade);
    shape(p, ellipse({24.5, 31}, 4.5, 2.6), kRedLight, kRedLight, 0);

    // Eyes: whites, then pupils that travel round a small circle.
    const QPointF roll(1.7 * std::cos(phase), 1.5 * std::sin(phase));
    for (int side : {-1, 1}) {
        const QPointF c(32 + side * 7.5, 38);
        shape(p, ellipse(c, 5.2, 6.2), kEyeWhite, kRedLine, 1.3);
        shape(p, ellipse(c + roll + QPointF(0, 0.8), 2.5, 2.8), kInk, kInk, 0);
        shape(p, ellipse(c + roll + QPointF(-0.9, -0.3), 0.9, 0.9), kEyeWhite, kEyeWhite, 0);
        // Brows slope down toward the nose: a sly, scheming look.
        p.setPen(pen(kRedLine, 2.4));
        p.drawLine(c + QPointF(side * 5.5, -8.5 - 0.8 * std::sin(phase)),
                   c + QPointF(-side * 3, -6));
    }

    // Nose and a wide grin full of teeth.
    shape(p, ellipse({32, 46.5}, 2.6, 2), kRedShade, kRedLine, 1);
    QPainterPath mouth;
    mouth.moveTo(21, 49.5);
    mouth.cubicTo(26, 52, 38, 52, 43, 49.5);
    mouth.cubicTo(40, 58.5, 24, 58.5, 21, 49.5);
    mouth.closeSubpath();
    shape(p, mouth, QColor(110, 10, 20), kRedLine, 0);
    QPainterPath teeth;
    teeth.moveTo(22.5, 50.3);
    teeth.cubicTo(27, 52.3, 37, 52.3, 41.5, 50.3);
    teeth.lineTo(40.5, 53);
    teeth.cubicTo(36, 54.3, 28, 54.3, 23.5, 53);
    teeth.closeSubpath();
    shape(p, teeth, kEyeWhite, kEyeWhite, 0);
    p.setPen(pen(QColor(150, 140, 140), 0.7));
    for (qreal x : {27.0, 32.0, 37.0}) p.drawLine(QPointF(x, 51.6), QPointF(x, 53.6));
    p.setPen(pen(kRedLine, 1.6));
    p.setBrush(Qt::NoBrush);
    p.drawPath(mouth);
    p.drawPath(head);
}

// ---------------------------------------------------------------------------------------------
// The white mouse (63 × 63): the person's token in the options dialog. Two frames: it sniffs,
// nose and whiskers up, then down, and its tail flicks.

const QColor kFur(250, 250, 250);
const QColor kFurShade(214, 216, 228);
const QColor kFurLine(90, 90, 108);
const QColor kPink(246, 150, 168);
const QColor kPinkLine(176, 78, 100);
const QColor kEarPink(255, 188, 200);

void drawMouse(QPainter& p, int frame) {
    const bool down = frame == 1;

    // Tail: a long pink curve from the rump, flicking between two shapes.
    QPainterPath tail;
    tail.moveTo(17, 50);
    if (down)
        tail.cubicTo(2, 58, -2, 40, 6, 30), tail.cubicTo(10, 24, 14, 26, 12, 31);
    else
        tail.cubicTo(4, 54, 0, 46, 3, 38), tail.cubicTo(5, 30, 10, 32, 9, 36);
    p.setBrush(Qt::NoBrush);
    p.setPen(pen(kPinkLine, 3.6));
    p.drawPath(tail);
    p.setPen(pen(kPink, 1.9));
    p.drawPath(tail);

    // Hind foot and body.
    shape(p, ellipse({24, 56.5}, 6, 2.6), kPink, kPinkLine, 1.2);
    const QPainterPath body = ellipse({28, 43}, 15.5, 13.5);
    shape(p, body, kFur, kFurLine, 0);
    shadeEdge(p, body, {-2.5, -3}, kFurShade);
    p.setPen(pen(kFurLine, 1.6));
    p.setBrush(Qt::NoBrush);
    p.drawPath(body);
    shape(p, ellipse({37, 56.5}, 4.5, 2.3), kPink, kPinkLine, 1.2);

    // Head, tilted down a little when sniffing.
    p.save();
    p.translate(39, 31);
    p.rotate(down ? 9 : -3);
    p.translate(0, down ? 1.2 : 0);
    // Far ear peeks out behind the head.
    shape(p, ellipse({4.5, -11.5}, 5.5, 6), kFurShade, kFurLine, 1.3);
    QPainterPath head = ellipse({0, 0}, 11, 9.5);
    QPainterPath snout;
    snout.moveTo(4, -8);
    snout.cubicTo(10, -7, 15, -3, 17, 1.5);
    snout.cubicTo(14, 5, 9, 8, 3, 8.5);
    snout.closeSubpath();
    head = head.united(snout);
    shape(p, head, kFur, kFurLine, 0);
    shadeEdge(p, head, {-2, -2.5}, kFurShade);
    p.setPen(pen(kFurLine, 1.6));
    p.setBrush(Qt::NoBrush);
    p.drawPath(head);
    // Near ear: big and round.
    shape(p, ellipse({-4, -10}, 7, 7.5), kFur, kFurLine, 1.6);
    shape(p, ellipse({-3.5, -9.5}, 4.5, 5), kEarPink, kEarPink, 0);
    // Eye with a glint, nose, whiskers.
    shape(p, ellipse({6, -2.5}, 2.3, 2.6), kInk, kInk, 0);
    shape(p, ellipse({5.3, -3.4}, 0.8, 0.8), QColor(255, 255, 255), QColor(255, 255, 255), 0);
    shape(p, ellipse({16.6, 1.4}, 2.3, 2), kPink, kPinkLine, 1);
    p.setPen(pen(kFurLine, 0.8));
    const qreal lift = down ? 2.5 : -2.5;
    for (int i = -1; i <= 1; ++i)
        p.drawLine(QPointF(14, 3 + i * 0.8), QPointF(22, 1.5 + i * 3.6 + lift));
    p.restore();

    // Front paws held up at the chest.
    shape(p, ellipse({42, down ? 44.0 : 43.0}, 2.8, 2.2), kPink, kPinkLine, 1.1);
}

// ---------------------------------------------------------------------------------------------
// The man in a suit (design space 100 × 100), shared by the loss and win strips.

enum class Eyes { Open, Shut, Crossed, Spiral, Happy };
enum class Mouth { Worried, Clenched, Ouch, Wobbly, Cheer };

struct Pose {
    qreal squash = 0;  // 0 upright, 1 flattened by a blow
    qreal lift = 0;    // whole figure raised (a hop), in design units
    Eyes eyes = Eyes::Open;
    QPointF look{0, 0};  // pupils' offset inside the eyes
    Mouth mouth = Mouth::Worried;
    bool worriedBrows = false;
    QPointF leftHand{31, 86}, rightHand{69, 86};
    qreal bump = 0;  // size of the bump on the crown, 0 none
    bool sweat = false;
};

const QColor kSuit(46, 62, 120);
const QColor kSuitShade(30, 40, 84);
const QColor kSuitLine(14, 18, 40);
const QColor kShirt(248, 248, 246);
const QColor kTie(214, 32, 44);
const QColor kSkin(252, 214, 176);
const QColor kSkinShade(232, 176, 140);
const QColor kSkinLine(90, 50, 30);
const QColor kHair(92, 56, 28);
const QColor kShoe(28, 24, 24);
const QColor kMouthDark(120, 24, 30);
const QColor kTongue(236, 100, 110);
const QColor kStar(255, 226, 40);
const QColor kStarLine(220, 110, 10);

struct HeadGeometry {
    QPointF centre;
    qreal rx, ry;
    qreal top() const { return centre.y() - ry; }
};

HeadGeometry headOf(const Pose& pose) {
    const qreal rx = 17 * (1 + 0.16 * pose.squash), ry = 16 * (1 - 0.3 * pose.squash);
    return {{50, 69 - ry - pose.lift}, rx, ry};
}

void drawArm(QPainter& p, QPointF shoulder, QPointF hand) {
    const QPointF mid = (shoulder + hand) / 2;
    const QPointF out(mid.x() < 50 ? -3 : 3, 1);
    QPainterPath sleeve;
    sleeve.moveTo(shoulder);
    sleeve.quadTo(mid + out, hand);
    p.setBrush(Qt::NoBrush);
    p.setPen(pen(kSuitLine, 9.5));
    p.drawPath(sleeve);
    p.setPen(pen(kSuit, 6.8));
    p.drawPath(sleeve);
    shape(p, ellipse(hand, 4, 4), kSkin, kSkinLine, 1.3);
}

void drawEye(QPainter& p, QPointF c, qreal ry, const Pose& pose, int side) {
    p.setBrush(Qt::NoBrush);
    switch (pose.eyes) {
        case Eyes::Open:
            shape(p, ellipse(c, 4.3, ry), kShirt, kSkinLine, 1.2);
            shape(p, ellipse(c + pose.look, 2, 2.2), kInk, kInk, 0);
            break;
        case Eyes::Shut:  // squeezed tight: > <
            p.setPen(pen(kInk, 1.8));
            p.drawPolyline(QPolygonF{c + QPointF(-side * 3.5, -3), c + QPointF(side * 3, 0),
                                     c + QPointF(-side * 3.5, 3)});
            break;
        case Eyes::Crossed:
            p.setPen(pen(kInk, 1.9));
            p.drawLine(c + QPointF(-3.2, -3.2), c + QPointF(3.2, 3.2));
            p.drawLine(c + QPointF(-3.2, 3.2), c + QPointF(3.2, -3.2));
            break;
        case Eyes::Spiral: {
            shape(p, ellipse(c, 4.3, ry), kShirt, kSkinLine, 1.2);
            QPainterPath spiral;
            for (int i = 0; i <= 40; ++i) {
                const qreal a = side * i * 0.42, r = 0.1 + i * 0.085;
                const QPointF pt = c + QPointF(std::cos(a) * r, std::sin(a) * r * ry / 4.3);
                i ? spiral.lineTo(pt) : spiral.moveTo(pt);
            }
            p.setBrush(Qt::NoBrush);
            p.setPen(pen(kInk, 0.9));
            p.drawPath(spiral);
            break;
        }
        case Eyes::Happy: {  // closed, smiling arcs
            QPainterPath arc;
            arc.moveTo(c + QPointF(-3.8, 1.2));
            arc.quadTo(c + QPointF(0, -4.5), c + QPointF(3.8, 1.2));
            p.setPen(pen(kInk, 1.9));
            p.drawPath(arc);
            break;
        }
    }
}

void drawMouth(QPainter& p, QPointF c, const Pose& pose) {
    p.setBrush(Qt::NoBrush);
    switch (pose.mouth) {
        case Mouth::Worried:
            shape(p, ellipse(c + QPointF(0, 0.5), 2.3, 2.6), kMouthDark, kSkinLine, 1.1);
            break;
        case Mouth::Clenched: {
            const QRectF r(c.x() - 5.5, c.y() - 2, 11, 4.5);
            p.setPen(pen(kSkinLine, 1.2));
            p.setBrush(kShirt);
            p.drawRoundedRect(r, 1.5, 1.5);
            p.setPen(pen(QColor(150, 130, 120), 0.7));
            p.drawLine(QPointF(r.left() + 0.8, c.y() + 0.25),
                       QPointF(r.right() - 0.8, c.y() + 0.25));
            for (qreal x : {-2.5, 0.0, 2.5}) p.drawLine(c + QPointF(x, -1.5), c + QPointF(x, 2));
            break;
        }
        case Mouth::Ouch: {
            QPainterPath m = ellipse(c + QPointF(0, 1), 5, 3.6);
            shape(p, m, kMouthDark, kSkinLine, 1.2);
            break;
        }
        case Mouth::Wobbly: {
            QPainterPath m;
            m.moveTo(c + QPointF(-5, 0));
            m.cubicTo(c + QPointF(-3, -2.2), c + QPointF(-1.5, 2.2), c + QPointF(0, 0));
            m.cubicTo(c + QPointF(1.5, -2.2), c + QPointF(3, 2.2), c + QPointF(5, 0));
            p.setPen(pen(kInk, 1.4));
            p.drawPath(m);
            // Tongue lolling out of the corner.
            shape(p, ellipse(c + QPointF(3.2, 2.2), 1.8, 2.3), kTongue, kSkinLine, 0.9);
            break;
        }
        case Mouth::Cheer: {
            QPainterPath m;
            m.moveTo(c + QPointF(-6.5, -1.5));
            m.cubicTo(c + QPointF(-3, 0), c + QPointF(3, 0), c + QPointF(6.5, -1.5));
            m.cubicTo(c + QPointF(5.5, 7), c + QPointF(-5.5, 7), c + QPointF(-6.5, -1.5));
            m.closeSubpath();
            shape(p, m, kMouthDark, kSkinLine, 0);
            p.save();
            p.setClipPath(m);
            shape(p, ellipse(c + QPointF(0, 5.2), 4, 2.6), kTongue, kTongue, 0);
            p.restore();
            p.setPen(pen(kSkinLine, 1.3));
            p.setBrush(Qt::NoBrush);
            p.drawPath(m);
            break;
        }
    }
}

void drawFigure(QPainter& p, const Pose& pose) {
    // The body squashes toward the floor at y = 97.
    p.save();
    p.translate(50, 97);
    p.scale(1 + 0.1 * pose.squash, 1 - 0.14 * pose.squash);
    p.translate(-50, -97 - pose.lift / (1 - 0.14 * pose.squash));

    // Shoes and trousers.
    shape(p, ellipse({41, 94}, 7, 3.4), kShoe, kShoe, 0);
    shape(p, ellipse({59, 94}, 7, 3.4), kShoe, kShoe, 0);
    QPainterPath legs;
    legs.moveTo(37, 84);
    legs.lineTo(63, 84);
    legs.lineTo(62.5, 92.5);
    legs.lineTo(52, 92.5);
    legs.lineTo(50, 88);
    legs.lineTo(48, 92.5);
    legs.lineTo(37.5, 92.5);
    legs.closeSubpath();
    shape(p, legs, kSuitShade, kSuitLine, 1.4);

    // Jacket with shading on its right side, shirt, tie, lapels and buttons.
    QPainterPath jacket;
    jacket.moveTo(44, 67);
    jacket.cubicTo(38, 67.5, 33, 68.5, 32.5, 74);
    jacket.lineTo(33.5, 88);
    jacket.quadTo(50, 90.5, 66.5, 88);
    jacket.lineTo(67.5, 74);
    jacket.cubicTo(67, 68.5, 62, 67.5, 56, 67);
    jacket.closeSubpath();
    shape(p, jacket, kSuit, kSuitLine, 0);
    shadeEdge(p, jacket, {-3.5, 0}, kSuitShade);
    QPainterPath shirt;
    shirt.moveTo(43.5, 66.5);
    shirt.lineTo(56.5, 66.5);
    shirt.lineTo(50, 81);
    shirt.closeSubpath();
    shape(p, shirt, kShirt, kSuitLine, 1);
    QPainterPath tie;
    tie.moveTo(48, 67.3);
    tie.lineTo(52, 67.3);
    tie.lineTo(51.2, 70);
    tie.lineTo(52.6, 77.5);
    tie.lineTo(50, 80.5);
    tie.lineTo(47.4, 77.5);
    tie.lineTo(48.8, 70);
    tie.closeSubpath();
    shape(p, tie, kTie, QColor(110, 10, 20), 0.9);
    p.setPen(pen(kSuitLine, 1.2));
    p.drawLine(QPointF(44, 67), QPointF(50, 81.5));
    p.drawLine(QPointF(56, 67), QPointF(50, 81.5));
    p.setPen(pen(kSuitLine, 1.6));
    p.setBrush(Qt::NoBrush);
    p.drawPath(jacket);
    shape(p, ellipse({50, 84.5}, 1, 1), kSuitLine, kSuitLine, 0);

    // Hands are placed in the frame, not on the body: when he hops they stay put, so the arms
    // pump.
    drawArm(p, {36, 71}, pose.leftHand + QPointF(0, pose.lift));
    drawArm(p, {64, 71}, pose.rightHand + QPointF(0, pose.lift));
    p.restore();

    // Head: ears, face, hair, then whatever sits on the crown.
    const HeadGeometry h = headOf(pose);
    const QPointF c = h.centre;
    for (int side : {-1, 1})
        shape(p, ellipse(c + QPointF(side * h.rx, 2), 3.6, 4.4), kSkin, kSkinLine, 1.3);
    const QPainterPath head = ellipse(c, h.rx, h.ry);
    shape(p, head, kSkin, kSkinLine, 0);
    shadeEdge(p, head, {-3, -2.5}, kSkinShade);

    // Hair: a cap over the crown with a side parting and a quiff.
    QPainterPath cut;
    cut.moveTo(c + QPointF(-h.rx - 2, 0.5 * h.ry));
    cut.cubicTo(c + QPointF(-h.rx, -0.3 * h.ry), c + QPointF(-8, -0.55 * h.ry),
                c + QPointF(-5, -0.5 * h.ry));
    cut.cubicTo(c + QPointF(2, -0.62 * h.ry), c + QPointF(10, -0.55 * h.ry),
                c + QPointF(h.rx - 1, -0.15 * h.ry));
    cut.lineTo(c + QPointF(h.rx + 3, 0.1 * h.ry));
    cut.lineTo(c + QPointF(h.rx + 3, -h.ry - 5));
    cut.lineTo(c + QPointF(-h.rx - 3, -h.ry - 5));
    cut.closeSubpath();
    const QPainterPath hair =
        ellipse(c + QPointF(0, -0.6), h.rx + 0.8, h.ry + 1.2).intersected(cut);
    shape(p, hair, kHair, kHair, 0);
    p.setPen(pen(QColor(140, 95, 55), 1.1));
    p.setBrush(Qt::NoBrush);
    p.drawArc(QRectF(c.x() - 9, c.y() - h.ry + 1.5, 10, 7), 60 * 16, 80 * 16);
    p.setPen(pen(kSkinLine, 1.6));
    p.drawPath(head);

    // Face.
    const qreal eyeY = c.y() + 1 * (1 - 0.3 * pose.squash);
    const qreal eyeRy = 4.8 * (1 - 0.3 * pose.squash);
    if (pose.worriedBrows || pose.eyes == Eyes::Shut) {
        p.setPen(pen(kHair, 1.7));
        for (int side : {-1, 1})
            p.drawLine(QPointF(50 + side * 2.5, eyeY - eyeRy - 3.8),
                       QPointF(50 + side * 9.5, eyeY - eyeRy - 1.5));
    }
    drawEye(p, {43.5, eyeY}, eyeRy, pose, -1);
    drawEye(p, {56.5, eyeY}, eyeRy, pose, 1);
    shape(p, ellipse({50, eyeY + 4.8 * (1 - 0.3 * pose.squash)}, 2, 1.6), kSkinShade, kSkinLine,
          0.9);
    drawMouth(p, {50, c.y() + h.ry * 0.62}, pose);

    if (pose.sweat) {
        QPainterPath drop;
        const QPointF d = c + QPointF(h.rx + 2.5, -h.ry * 0.45);
        drop.moveTo(d + QPointF(0, -4));
        drop.cubicTo(d + QPointF(2.8, 0), d + QPointF(2.8, 3), d + QPointF(0, 3));
        drop.cubicTo(d + QPointF(-2.8, 3), d + QPointF(-2.8, 0), d + QPointF(0, -4));
        shape(p, drop, QColor(170, 215, 255), QColor(40, 100, 170), 1);
    }
    if (pose.bump > 0) {
        const qreal b = pose.bump;
        const QPainterPath bump = ellipse({52, h.top() + 0.5 - 2.5 * b}, 5.5 * b, 4.6 * b);
        shape(p, bump, QColor(248, 150, 130), kSkinLine, 1.3);
        shape(p, ellipse({50.5, h.top() - 0.5 - 3.6 * b}, 1.6 * b, 1.1 * b), QColor(255, 205, 190),
              QColor(255, 205, 190), 0);
    }
}

// ---------------------------------------------------------------------------------------------
// The club swings round a pivot off the right edge of the frame, as if someone out of the
// picture held it; at the angle kImpact its knob lands on the crown.

const QColor kWood(170, 108, 52);
const QColor kWoodShade(122, 70, 30);
const QColor kWoodLight(212, 156, 96);
const QColor kWoodLine(60, 32, 12);
const QPointF kPivot(112, 30);
constexpr qreal kReach = 62;  // pivot to the knob's centre
constexpr qreal kImpact = 172;

void drawClub(QPainter& p, qreal angleDeg, bool blur) {
    p.save();
    p.translate(kPivot);
    p.rotate(angleDeg);
    if (blur) {
        // Speed lines trailing the knob along its arc: the swing turns counter-clockwise on
        // screen, so the knob comes from larger angles.
        p.setPen(pen(QColor(110, 110, 125), 1.5));
        p.setBrush(Qt::NoBrush);
        for (int i = -1; i <= 1; ++i) {
            const qreal r = kReach + i * 7;
            p.drawArc(QRectF(-r, -r, 2 * r, 2 * r), -(9 + std::abs(i) * 2) * 16, -14 * 16);
        }
    }
    p.translate(kReach, 0);
    // Local coordinates: the knob's centre at the origin, the handle running back to -x.
    QPainterPath club;
    club.moveTo(-60, -3.4);
    club.lineTo(-22, -4.8);
    club.cubicTo(-16, -7.5, -10, -11.5, -2, -11.8);
    club.cubicTo(1, -13.8, 4, -13.6, 5.5, -11.2);  // a knot on the upper side
    club.cubicTo(11, -9.5, 13.5, -3, 12, 1);
    club.cubicTo(14.5, 3.5, 13, 7.5, 10, 8);  // a knot at the end
    club.cubicTo(7, 11.5, 0, 12.5, -5, 11.6);
    club.cubicTo(-12, 11, -17, 7.5, -22, 4.8);
    club.lineTo(-60, 3.4);
    club.closeSubpath();
    shape(p, club, kWood, kWoodLine, 0);
    shadeEdge(p, club, {0, -3}, kWoodShade);
    shape(p, ellipse({-4, -4}, 2.4, 1.6), kWoodShade, kWoodShade, 0);
    shape(p, ellipse({4, 3.5}, 2, 1.5), kWoodShade, kWoodShade, 0);
    shape(p, ellipse({-11, 4.5}, 1.6, 1.1), kWoodShade, kWoodShade, 0);
    p.setPen(pen(kWoodLight, 1.5));
    p.drawLine(QPointF(-18, -5.5), QPointF(-4, -9));
    p.drawLine(QPointF(-50, -2), QPointF(-26, -2.8));
    p.setPen(pen(kWoodLine, 1.6));
    p.setBrush(Qt::NoBrush);
    p.drawPath(club);
    p.restore();
}

void drawDizzyStars(QPainter& p, QPointF centre, qreal turn, int count) {
    for (int i = 0; i < count; ++i) {
        const qreal a = qDegreesToRadians(turn + i * 360.0 / count);
        const QPointF at = centre + QPointF(std::cos(a) * 21, std::sin(a) * 5.5);
        const qreal r = 3.6 + 0.9 * std::sin(a);  // nearer stars look bigger
        shape(p, star(at, r, r * 0.45, 5, turn * 0.7 + i * 30), kStar, kStarLine, 1.1);
    }
}

void drawLoss(QPainter& p, int frame) {
    Pose pose;
    qreal club = kImpact;
    bool blur = false;
    switch (frame) {
        case 0:  // the club rises over him; he looks up at it
            club = 206;
            pose.look = {0.6, -1.9};
            pose.worriedBrows = true;
            pose.sweat = true;
            break;
        case 1:  // it swings down; he flinches
            club = 191;
            blur = true;
            pose.eyes = Eyes::Shut;
            pose.mouth = Mouth::Clenched;
            pose.squash = 0.12;
            pose.leftHand = {33, 79};
            pose.rightHand = {67, 79};
            break;
        case 2:  // bonk
            pose.squash = 1;
            pose.eyes = Eyes::Crossed;
            pose.mouth = Mouth::Ouch;
            break;
        case 3:  // the club bounces off; a bump rises
            club = kImpact + 13;
            pose.squash = 0.4;
            pose.eyes = Eyes::Crossed;
            pose.mouth = Mouth::Ouch;
            pose.bump = 0.8;
            break;
        case 4:  // dazed, stars circling
            club = 208;
            pose.squash = 0.08;
            pose.eyes = Eyes::Spiral;
            pose.mouth = Mouth::Wobbly;
            pose.bump = 1.1;
            break;
        default:  // still dazed as the club leaves
            club = 236;
            pose.eyes = Eyes::Spiral;
            pose.mouth = Mouth::Wobbly;
            pose.bump = 1.15;
            break;
    }
    drawFigure(p, pose);
    const HeadGeometry h = headOf(pose);
    if (frame == 2) {
        // The burst sits behind the knob, where it meets the crown, with a few impact lines.
        const QPointF hit(47, h.top() - 1.5);
        shape(p, star(hit, 15, 7, 9, 10), kStar, kStarLine, 1.3);
        p.setPen(pen(kStarLine, 1.5));
        for (qreal a : {-170.0, -140.0, -40.0, -10.0}) {
            const qreal r = qDegreesToRadians(a);
            const QPointF d(std::cos(r), std::sin(r));
            p.drawLine(hit + d * 17, hit + d * 22);
        }
    }
    if (frame >= 3) drawDizzyStars(p, {50, h.top() - 4}, frame * 70.0, 3);
    drawClub(p, club, blur);
}

// ---------------------------------------------------------------------------------------------
// The same man, victorious: arms up, a halo, and a spark running round the halo.

const QColor kHalo(255, 204, 30);
const QColor kHaloLine(196, 130, 0);
const QColor kSpark(255, 255, 214);

void drawWin(QPainter& p, int frame) {
    const qreal phase = frame * 2 * M_PI / 5;
    Pose pose;
    pose.eyes = Eyes::Happy;
    pose.mouth = Mouth::Cheer;
    pose.lift = 1.5 + 1.5 * std::sin(phase);
    pose.leftHand = {24 - std::sin(phase) * 1.5, 54 + std::cos(phase) * 2};
    pose.rightHand = {76 + std::sin(phase) * 1.5, 54 - std::cos(phase) * 2};
    drawFigure(p, pose);
    const HeadGeometry h = headOf(pose);
    // Rosy cheeks.
    for (int side : {-1, 1})
        shape(p, ellipse(h.centre + QPointF(side * 10, 5.5), 2.6, 1.6), QColor(248, 160, 150),
              QColor(248, 160, 150), 0);

    const QPointF halo(50, h.top() - 10);
    const qreal rx = 16, ry = 4.8;
    const qreal a = qDegreesToRadians(90 + frame * 72.0);  // starts in front, travels round
    // The spark's orbit runs just outside the ring, so it stays in sight behind it too.
    const QPointF dot = halo + QPointF(std::cos(a) * (rx + 4), std::sin(a) * (ry + 2.6));
    const bool behind = std::sin(a) < 0;
    auto drawSpark = [&] {
        const qreal r = behind ? 2.6 : 3;
        shape(p, star(dot, r * 2.1, r * 0.55, 4, 0), kSpark, kHaloLine, 0.9);
        shape(p, ellipse(dot, r * 0.75, r * 0.75), kSpark, kSpark, 0);
    };
    if (behind) drawSpark();
    p.setBrush(Qt::NoBrush);
    p.setPen(pen(kHaloLine, 4.6));
    p.drawEllipse(halo, rx, ry);
    p.setPen(pen(kHalo, 2.6));
    p.drawEllipse(halo, rx, ry);
    p.setPen(pen(QColor(255, 240, 150), 0.9));
    p.drawArc(QRectF(halo.x() - rx, halo.y() - ry, 2 * rx, 2 * ry), 200 * 16, 70 * 16);
    if (!behind) drawSpark();
}

}  // namespace

QImage headStrip() {
    return strip(3, 64, 64, 192, kWhite, 64, drawHead);
}
QImage mouseStrip() {
    return strip(2, 63, 63, 126, kYellow, 63, drawMouse);
}
QImage lossStrip() {
    return strip(6, 99, 99, 596, kWhite, 100, drawLoss);
}
QImage winStrip() {
    return strip(5, 100, 100, 500, kWhite, 100, drawWin);
}

}  // namespace artwork
