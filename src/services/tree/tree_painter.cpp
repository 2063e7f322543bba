/*
 * Paints one frame of the tree from the shared model, a growth progress and a wind time. A Frame
 * first turns these into branch positions in box coordinates, and the paint functions then only
 * read it. The glow and ground come from a per-thread layer where the painter's state permits, and
 * are painted directly otherwise. Foliage, wood and fruit go through PixelFill from back to front,
 * so the sequence of calls in paint decides what covers what.
 */
#include "services/tree/tree_painter.h"

#include "services/tree/pixel_fill.h"
#include "services/tree/tree_model.h"
#include "services/tree/tree_stage.h"

#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QRadialGradient>

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <optional>
#include <vector>

namespace vorela {

namespace {


// The tree's own palette, the same in both themes.
constexpr QRgb leafPalette[] = {0xFF065F46, 0xFF047857, 0xFF059669, 0xFF0CA678, 0xFF34D399};
constexpr QRgb petalPalette[] = {0xFFFFF1F2, 0xFFFECDD3, 0xFFFBCFE8, 0xFFF9A8D4};
constexpr QRgb glowColour = 0xFF0CA678;
constexpr QRgb groundTop = 0xFF047857;
constexpr QRgb groundBottom = 0xFF064E3B;
constexpr QRgb footColour = 0xFF3B2A1E;
constexpr QRgb barkTrunk = 0xFF4A2C1A;
constexpr QRgb barkTwig = 0xFF8B5A2B;
constexpr QRgb barkHighlight = 0xFFA47148;
constexpr QRgb midribColour = 0xFFA7F3D0;
constexpr QRgb sproutColour = 0xFF0CA678;
constexpr QRgb clusterShine = 0xFF34D399;
constexpr QRgb blossomCentre = 0xFFFDE68A;
constexpr QRgb blossomDot = 0xFFF59E0B;
constexpr QRgb stemColour = 0xFF4D7C0F;
constexpr QRgb cherryLight = 0xFFEF4444;
constexpr QRgb cherryMid = 0xFFDC2626;
constexpr QRgb cherryDark = 0xFF9F1239;

QColor withAlpha(QRgb rgb, double alpha)
{
    QColor colour = QColor::fromRgba(rgb);
    colour.setAlphaF(static_cast<float>(std::clamp(alpha, 0.0, 1.0)));
    return colour;
}

// Mixes the four channels linearly. Bark at depth 2 uses fraction 0.4, so red goes from 74 towards
// 139 and gives 74 + 65 * 0.4 = 100.
QColor blend(QRgb from, QRgb to, double fraction)
{
    const auto channel = [fraction](int a, int b) {
        return std::clamp(static_cast<int>(std::lround(a + (b - a) * fraction)), 0, 255);
    };
    return QColor(channel(qRed(from), qRed(to)), channel(qGreen(from), qGreen(to)),
                  channel(qBlue(from), qBlue(to)), channel(qAlpha(from), qAlpha(to)));
}

QPointF direction(double angle)
{
    return {std::cos(angle), std::sin(angle)};
}

// Everything one frame needs, with the branch layout computed once.
struct Frame
{
    const TreeModel &model;
    TreeAmounts amounts;
    double t;
    // Length of one tree unit in box coordinates, already shrunk by the growth scale.
    double u;
    QPointF base;
    std::vector<double> growth;
    std::vector<double> angle;
    std::vector<QPointF> start;
    std::vector<QPointF> end;

    Frame(const TreeModel &m, double progress, double elapsed, const QSizeF &size)
        : model(m), amounts(progress), t(elapsed), base(size.width() / 2, size.height() * 0.9)
    {
        // Set before the layout, which multiplies lengths by it. A 400 by 300 box gives min(240,
        // 360) = 240 when fully grown, so the 0.3 trunk is 72 long; at progress 0 the scale is 0.4
        // and u is 96.
        u = std::min(size.height() * 0.8, size.width() * 0.9) * amounts.scale();
        layOutBranches();
    }

    // One forward pass suffices because parents precede their children in the model: the parent's
    // angle, start and end are final when a child reads them. Angles add up along the way, so a
    // parent's sway also turns what grows from it.
    void layOutBranches()
    {
        const std::size_t count = model.branches.size();
        growth.resize(count);
        angle.resize(count);
        start.resize(count);
        end.resize(count);
        const double gust = std::sin(0.23 * t);
        for (std::size_t i = 0; i < count; ++i) {
            const TreeBranch &branch = model.branches[i];
            const double d = branch.depth;
            growth[i] = amounts.branchGrowth(branch.depth);
            // The reach grows with depth: the trunk's first term peaks at 0.008 radians and its
            // second vanishes, while at depth 5 the peaks are 0.088 and 0.025. The phase keeps
            // branches out of step.
            const double sway = ((0.016 * d + 0.008) * std::sin(1.1 * t + branch.phase)
                                 + 0.005 * d * std::sin(1.7 * branch.phase + 2.6 * t))
                                * (1 + 0.45 * gust);
            if (branch.parent < 0) {
                angle[i] = branch.angle + 0.3 * sway;
                start[i] = base;
            } else {
                const auto parent = static_cast<std::size_t>(branch.parent);
                angle[i] = angle[parent] + branch.angle + sway;
                // Measured on the parent's drawn length, not its full one, so a child stays
                // attached while the parent is still growing.
                start[i] = start[parent] + (end[parent] - start[parent]) * branch.start;
            }
            end[i] = start[i] + direction(angle[i]) * (branch.length * u * growth[i]);
        }
    }

    // Where an attachment sits and how large it is drawn, or false while it is not shown.
    bool place(const TreeAttachment &item, double amount, QPointF &position, double &size) const
    {
        // The seed staggers the items: one with seed 0.5 starts at amount 0.46 and is full size
        // about 0.083 later. The factor 0.92 leaves room for the last ones, which reach at least
        // 0.96 of their size at amount 1.
        const double g = std::clamp((amount - item.seed * 0.92) * 12, 0.0, 1.0);
        const auto b = static_cast<std::size_t>(item.branch);
        // On false, position and size are left untouched, so callers must not use them.
        if (!(g > 0) || growth[b] < item.along)
            return false;
        position = start[b] + (end[b] - start[b]) * item.along;
        size = item.size * u * g;
        return true;
    }
};

void paintGlow(QPainter &painter, const Frame &f, const QSizeF &size)
{
    const QPointF centre = f.base + QPointF(0, -0.6 * f.u);
    const double radius = std::max(0.75 * f.u, 0.25 * size.width());
    QRadialGradient gradient(centre, radius);
    gradient.setColorAt(0, withAlpha(glowColour, 0.1 + 0.08 * f.amounts.leaves()));
    gradient.setColorAt(1, withAlpha(glowColour, 0));
    painter.setPen(Qt::NoPen);
    painter.setBrush(gradient);
    painter.drawEllipse(centre, radius, radius);
}

void paintGround(QPainter &painter, const Frame &f, const QSizeF &size)
{
    const QPointF centre = f.base + QPointF(0, 0.035 * size.height());
    // Follows the tree's spread but stays between 0.45 and 0.8 of the box width: at width 400 and
    // u 240 it is 264, inside 180 to 320.
    const double width = std::min(0.8 * size.width(), std::max(1.1 * f.u, 0.45 * size.width()));
    const double height = 0.11 * size.height();
    QLinearGradient gradient(centre.x(), centre.y() - height / 2, centre.x(), centre.y() + height / 2);
    gradient.setColorAt(0, QColor::fromRgba(groundTop));
    gradient.setColorAt(1, QColor::fromRgba(groundBottom));
    painter.setPen(Qt::NoPen);
    painter.setBrush(gradient);
    painter.drawEllipse(centre, width / 2, height / 2);

    painter.setBrush(QColor::fromRgba(footColour));
    painter.drawEllipse(f.base + QPointF(0, 2), std::max(0.16 * f.u, 14.0) / 2, std::max(0.035 * f.u, 5.0) / 2);
}

// Runs twice per frame: variants 0 and 1 go behind the branches, 2 and above in front. Shine and
// petals are added to the front ones only.
void paintClusters(PixelFill &fill, const Frame &f, bool front)
{
    const double amount = f.amounts.leaves();
    if (amount <= 0)
        return;
    const double blossoms = f.amounts.blossoms();
    struct Lobe
    {
        double dx, dy, radius;
    };
    static constexpr Lobe lobes[] = {{0, 0, 1}, {0.55, 0.2, 0.72}, {-0.5, 0.25, 0.66}};
    for (const TreeAttachment &cluster : f.model.clusters) {
        if ((cluster.variant >= 2) != front)
            continue;
        QPointF position;
        double r = 0;
        if (!f.place(cluster, amount, position, r))
            continue;
        const QPointF centre = position
            + QPointF(std::sin(0.9 * f.t + cluster.phase), std::cos(0.7 * f.t + cluster.phase)) * (0.004 * f.u);
        const QColor foliage = withAlpha(leafPalette[std::min(cluster.variant, 3)], front ? 0.92 : 0.95);
        for (const Lobe &lobe : lobes)
            fill.disc(centre + QPointF(lobe.dx * r, lobe.dy * r), lobe.radius * r, foliage);
        if (!front)
            continue;
        fill.disc(centre + QPointF(-0.28 * r, -0.3 * r), 0.55 * r, withAlpha(clusterShine, 0.18));
        // Clusters with a seed of 0.3 or less stay green. For the others the drift phase, scaled
        // to 0 to 1, serves as a second stagger value, so the petals open in a different order
        // from the leaves: phase pi starts at blossom amount 0.46.
        if (cluster.seed > 0.3) {
            const double cover = std::clamp((blossoms - cluster.phase / (2 * std::numbers::pi) * 0.92) * 12, 0.0, 1.0);
            if (cover > 0) {
                // Front variants 2, 3 and 4 map to palette entries 3, 1 and 2, leaving out the
                // near-white entry 0.
                const QColor petals = withAlpha(petalPalette[(cluster.variant % 3) + 1], 0.9 * cover);
                for (const Lobe &lobe : lobes)
                    fill.disc(centre + QPointF(0.9 * lobe.dx * r, 0.9 * lobe.dy * r), 0.82 * lobe.radius * r, petals);
            }
        }
    }
}

// Leaves under 0.8 long are dropped, which also lets the sprout vanish cleanly as it shrinks; the
// midrib is added only to leaves longer than 6.
void paintLeaf(PixelFill &fill, const QPointF &position, const QColor &colour, double angle, double length)
{
    if (length < 0.8)
        return;
    fill.leaf(position, angle, length, colour);
    if (length > 6) {
        const QPointF along = direction(angle);
        fill.line(position + along * (0.08 * length), position + along * (0.82 * length), std::max(0.6, 0.05 * length),
                  withAlpha(midribColour, 0.45), false);
    }
}

void paintLeaves(PixelFill &fill, const Frame &f, bool front)
{
    const double amount = f.amounts.leaves();
    if (amount <= 0)
        return;
    for (const TreeAttachment &leaf : f.model.leaves) {
        if ((leaf.variant >= 1) != front)
            continue;
        QPointF position;
        double length = 0;
        if (!f.place(leaf, amount, position, length))
            continue;
        const double angle = f.angle[static_cast<std::size_t>(leaf.branch)] + leaf.angle
                           + 0.12 * std::sin(2.3 * f.t + leaf.phase) + 0.05 * std::sin(2 * leaf.phase + 5.1 * f.t);
        paintLeaf(fill, position, QColor::fromRgba(leafPalette[leaf.variant]), angle, length);
    }
}

void paintBranches(PixelFill &fill, const Frame &f)
{
    for (std::size_t i = 0; i < f.model.branches.size(); ++i) {
        const double growth = f.growth[i];
        if (!(growth > 0))
            continue;
        const TreeBranch &branch = f.model.branches[i];
        // Wood thickens as it lengthens: the trunk at u 240 is 0.055 * 240 = 13.2 wide when grown
        // and 10.2 at growth 0.5. The floor of 1.2 keeps twigs from thinning away.
        const double w = std::max(1.2, branch.width * f.u * (0.55 + 0.45 * growth));
        const QColor bark = blend(barkTrunk, barkTwig, branch.depth / 5.0);
        fill.line(f.start[i], f.end[i], w, bark, true);
        if (branch.depth <= 2 && w > 4) {
            // The highlight lies wholly on its own branch's opaque bark, so the highlight at alpha 0.55 over
            // it is the same as the opaque blend of the two, which the raster engine fills far faster.
            const QPointF shift(-0.22 * w, 0);
            const QColor highlight = blend(bark.rgba(), barkHighlight, 0.55);
            fill.line(f.start[i] + shift, f.start[i] + (f.end[i] - f.start[i]) * 0.9 + shift, 0.22 * w, highlight, true);
        }
    }
}

// Two mirrored leaves at the trunk's tip that shrink as progress goes from 0.2 to 0.4. Using side
// inside the sine as well puts their flutter out of step.
void paintSprout(PixelFill &fill, const Frame &f)
{
    const double sprout = f.amounts.sprout();
    if (!(sprout > 0))
        return;
    const QColor colour = QColor::fromRgba(sproutColour);
    for (const double side : {-1.0, 1.0}) {
        const double angle = f.angle[0] + side * (0.9 + 0.08 * std::sin(1.6 * f.t + side));
        paintLeaf(fill, f.end[0], colour, angle, 0.09 * f.u * sprout);
    }
}

void paintBlossoms(PixelFill &fill, const Frame &f)
{
    const double amount = f.amounts.blossoms();
    if (amount <= 0)
        return;
    const QColor centreColour = QColor::fromRgba(blossomCentre);
    const QColor dotColour = QColor::fromRgba(blossomDot);
    for (const TreeAttachment &blossom : f.model.blossoms) {
        QPointF position;
        double r = 0;
        if (!f.place(blossom, amount, position, r) || r < 0.8)
            continue;
        const double wobble = std::sin(blossom.phase + 1.4 * f.t);
        const QColor petal = QColor::fromRgba(petalPalette[blossom.variant]);
        for (int j = 0; j < 5; ++j) {
            // Petal centres sit 2 pi / 5 apart on a ring of 0.62 r; with radius 0.55 r they
            // overlap, and reach 1.17 r from the middle.
            const double a = blossom.angle + 0.15 * wobble + 2 * std::numbers::pi * j / 5;
            fill.disc(position + direction(a) * (0.62 * r), 0.55 * r, petal);
        }
        fill.disc(position, 0.32 * r, centreColour);
        if (r > 4)
            fill.disc(position, 0.13 * r, dotColour);
    }
}

void paintCherry(PixelFill &fill, const QPointF &centre, double r)
{
    fill.shadedDisc(centre, r, centre + QPointF(-0.35 * r, -0.4 * r), r, QColor::fromRgba(cherryLight),
                    QColor::fromRgba(cherryMid), 0.55, QColor::fromRgba(cherryDark));
    fill.disc(centre + QPointF(-0.35 * r, -0.38 * r), 0.22 * r, withAlpha(0xFFFFFFFF, 0.65));
}

// One attachment gives a pair of cherries on stems leaning 0.32 radians to either side of straight
// down. The wobble is added to both, so the pair swings together.
void paintCherries(PixelFill &fill, const Frame &f)
{
    const double amount = f.amounts.cherries();
    if (amount <= 0)
        return;
    const QColor stem = QColor::fromRgba(stemColour);
    for (const TreeAttachment &cherry : f.model.cherries) {
        QPointF position;
        double r = 0;
        if (!f.place(cherry, amount, position, r) || r < 1)
            continue;
        const double wobble = std::sin(cherry.phase + 1.7 * f.t);
        const double stemWidth = std::max(0.8, 0.18 * r);
        for (const double side : {-1.0, 1.0}) {
            const double a = std::numbers::pi / 2 + 0.18 * wobble + 0.32 * side;
            const QPointF tip = position + direction(a) * (2.6 * r);
            fill.line(position, tip, stemWidth, stem, true);
            // The fruit's centre lies only 0.6 r below the tip, so the fruit, painted after its
            // stem, hides the stem's end. At r 4 the stem is 10.4 long.
            paintCherry(fill, tip + QPointF(0, 0.6 * r), r);
        }
    }
}

// No petal is remembered between frames: position, turn and fade follow from its index, the wind
// time and the tree's size, so a moment can be painted on its own.
void paintFallingPetals(QPainter &painter, const Frame &f)
{
    const double amount = f.amounts.fallingPetals();
    if (amount <= 0.05)
        return;
    // At progress 1 the amount is 0.45 * 0.5 = 0.225, which gives 4 petals; the count cannot
    // exceed 16.
    const long count = std::lround(amount * 16);
    const double pw = std::max(0.022 * f.u, 3.0);
    const double ph = std::max(0.013 * f.u, 2.0);
    const double top = f.base.y() - 0.95 * f.u;
    painter.setPen(Qt::NoPen);
    for (long i = 0; i < count; ++i) {
        const double h = std::sin(12.9898 * i);
        // h lies between -1 and 1, so a fall takes 6 to 11 seconds, and 1.37 * i spreads the
        // starting points.
        const double cycle = (1.37 * i + f.t) / (6 + 5 * (0.5 + 0.5 * h));
        // floor rather than truncation keeps the fraction in 0 to 1 for negative times too.
        const double fall = cycle - std::floor(cycle);
        const double x = f.base.x() + std::sin(3.1 * 12.9898 * i) * 0.5 * f.u * 1.1 + std::sin(1.3 * f.t + i) * 0.05 * f.u;
        const double y = top + fall * (f.base.y() - top + 6);
        // Fades in over the first sixth of the fall and out over the last, hiding the jump back to
        // the top: fall 0.1 gives 0.6.
        const double fade = std::min({1.0, 6 * fall, 6 * (1 - fall)});
        painter.save();
        painter.translate(x, y);
        painter.rotate((i + 2 * f.t) * 180 / std::numbers::pi);
        painter.setBrush(withAlpha(petalPalette[i % 4], 0.85 * fade));
        painter.drawEllipse(QPointF(0, 0), pw / 2, ph / 2);
        painter.restore();
    }
}

// The glow, the ground and the tree's foot do not move with the wind: they are drawn once into a layer for
// a size, a growth and a placement on the device (its scale and where the box falls within a pixel), and the
// layer is blended in on every frame. Two layers are kept per thread, for the two trees a window can show.
class BackdropLayers
{
public:
    // Holds the values the backdrop's pixels depend on, apart from the fixed colours. The
    // comparison is exact, so the slightest change in size or growth paints a new layer.
    struct Key
    {
        double width, height, u, glowAlpha, scale, dx, dy;
        bool operator==(const Key &) const = default;
    };

    // Draws the backdrop of frame f through the layer, or returns false when the painter's state does not
    // allow a layer (a turn or shear, a painter opacity, another blend mode, or a layer too large to keep).
    bool draw(QPainter &painter, const Frame &f, const QSizeF &size)
    {
        const QTransform device = painter.deviceTransform();
        // A scale is accepted only with equal, positive factors on both axes; a mirrored painter
        // takes the direct route.
        if (device.type() > QTransform::TxScale || !(device.m11() > 0) || device.m11() != device.m22()
            || painter.opacity() != 1 || painter.compositionMode() != QPainter::CompositionMode_SourceOver)
            return false;
        const double scale = device.m11();
        const QRectF bounds = backdropBounds(f, size);
        const QRectF onDevice(bounds.topLeft() * scale + QPointF(device.dx(), device.dy()), bounds.size() * scale);
        constexpr double largest = 4096;
        if (!(onDevice.width() < largest && onDevice.height() < largest) || !onDevice.isValid())
            return false;
        // floor, not a bare cast, which would round negative edges towards zero: -3.4 has to
        // become -4 or the first column is lost.
        const QPoint corner(static_cast<int>(std::floor(onDevice.left())), static_cast<int>(std::floor(onDevice.top())));
        // Where the box's origin lies relative to the layer's first pixel: equal keys give equal pixels.
        const Key key{size.width(), size.height(), f.u, glowAlpha(f), scale,
                      device.dx() - corner.x(), device.dy() - corner.y()};
        Slot &slot = find(key, f, onDevice, corner);
        painter.save();
        painter.resetTransform();
        painter.drawImage(slot.corner, slot.image);
        painter.restore();
        return true;
    }

    void clear() { m_slots = {}; }

    // One instance per thread, so the slots need no lock.
    static BackdropLayers &forThisThread()
    {
        static thread_local BackdropLayers layers;
        return layers;
    }

    static double glowAlpha(const Frame &f) { return 0.1 + 0.08 * f.amounts.leaves(); }
    static QRectF backdropBounds(const Frame &f, const QSizeF &size);
    static void paintBackdrop(QPainter &painter, const Frame &f, const QSizeF &size);

private:
    struct Slot
    {
        std::optional<Key> key;
        QImage image;
        QPoint corner;
        quint64 used = 0;
    };

    // Looks for a slot painted with this key, and otherwise repaints the one that has gone unused
    // longest. m_clock goes up per call and stamps the slot handed out; unfilled slots still carry
    // 0 and are therefore taken first.
    Slot &find(const Key &key, const Frame &f, const QRectF &onDevice, const QPoint &corner)
    {
        ++m_clock;
        for (Slot &slot : m_slots) {
            if (slot.key == key) {
                slot.used = m_clock;
                return slot;
            }
        }
        Slot &slot = *std::min_element(m_slots.begin(), m_slots.end(),
                                       [](const Slot &a, const Slot &b) { return a.used < b.used; });
        // Edges are rounded outwards, with one pixel to spare: 10.3 to 20.2 gives 21 - 10 + 1 = 12
        // pixels.
        const QSize pixels(static_cast<int>(std::ceil(onDevice.right())) - corner.x() + 1,
                           static_cast<int>(std::ceil(onDevice.bottom())) - corner.y() + 1);
        if (slot.image.size() != pixels)
            slot.image = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
        // Needed both for a reused buffer, which holds the previous backdrop, and for a new
        // QImage, whose pixels start uninitialised.
        slot.image.fill(Qt::transparent);
        {
            QPainter layer(&slot.image);
            layer.setRenderHint(QPainter::Antialiasing, true);
            // Translate before scale, so the offset stays in device pixels: with scale 2 and dx
            // 0.5, x 10 lands at 20.5.
            layer.translate(key.dx, key.dy);
            layer.scale(key.scale, key.scale);
            paintBackdrop(layer, f, QSizeF(key.width, key.height));
        }
        slot.key = key;
        slot.corner = corner;
        slot.used = m_clock;
        return slot;
    }

    std::array<Slot, 2> m_slots;
    quint64 m_clock = 0;
};

// Repeats the geometry of paintGlow and paintGround and unites the boxes of their three ellipses.
// It must be kept in step with them, since anything outside is cut off by the layer's edge.
QRectF BackdropLayers::backdropBounds(const Frame &f, const QSizeF &size)
{
    const QPointF glowCentre = f.base + QPointF(0, -0.6 * f.u);
    const double glowRadius = std::max(0.75 * f.u, 0.25 * size.width());
    QRectF bounds(glowCentre - QPointF(glowRadius, glowRadius), QSizeF(2 * glowRadius, 2 * glowRadius));
    const QPointF groundCentre = f.base + QPointF(0, 0.035 * size.height());
    const double groundWidth = std::min(0.8 * size.width(), std::max(1.1 * f.u, 0.45 * size.width()));
    const double groundHeight = 0.11 * size.height();
    bounds |= QRectF(groundCentre - QPointF(groundWidth / 2, groundHeight / 2), QSizeF(groundWidth, groundHeight));
    const QSizeF foot(std::max(0.16 * f.u, 14.0), std::max(0.035 * f.u, 5.0));
    bounds |= QRectF(f.base + QPointF(0, 2) - QPointF(foot.width() / 2, foot.height() / 2), foot);
    // A pixel of room for the antialiased rims.
    return bounds.adjusted(-1, -1, 1, 1);
}

void BackdropLayers::paintBackdrop(QPainter &painter, const Frame &f, const QSizeF &size)
{
    paintGlow(painter, f, size);
    paintGround(painter, f, size);
}

} // namespace

void TreePainter::paint(QPainter &painter, const QSizeF &size) const
{
    // The negated comparison also turns away NaN, and infinite sizes are refused before they reach
    // the layout.
    if (!(size.width() > 0 && size.height() > 0) || !std::isfinite(size.width()) || !std::isfinite(size.height()))
        return;
    // A wind time that is not a finite number would turn every position into NaN; it draws as still air.
    const double t = std::isfinite(m_elapsed) ? m_elapsed : 0.0;
    const Frame frame(TreeModel::cherry(), m_progress, t, size);

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    PixelFill fill(painter);
    BackdropLayers &layers = BackdropLayers::forThisThread();
    if (!layers.draw(painter, frame, size))
        BackdropLayers::paintBackdrop(painter, frame, size);
    paintClusters(fill, frame, false);
    paintLeaves(fill, frame, false);
    paintBranches(fill, frame);
    paintClusters(fill, frame, true);
    paintSprout(fill, frame);
    paintLeaves(fill, frame, true);
    paintBlossoms(fill, frame);
    paintCherries(fill, frame);
    paintFallingPetals(painter, frame);
    painter.restore();
}

// Affects the calling thread only; layers of other threads stay until those threads call this or
// end.
void TreePainter::dropCachedBackdrops()
{
    BackdropLayers::forThisThread().clear();
}

} // namespace vorela
