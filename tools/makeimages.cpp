// Draws forms/about.bmp (the about box picture) and forms/icon.png (the
// window icon of every window). The bitmap is written byte by byte: a
// 24-bit uncompressed bottom-up Windows bitmap at 2835 pixels per metre,
// the form the about box keeps its picture in.

#include <QFile>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QtMath>

#include <cstdio>

namespace {

// 160, 192 and the file size 230454 further down follow from these two numbers and must be changed
// together with them.
constexpr int kWidth = 320;
constexpr int kHeight = 240;

// Bitmap fields are little-endian, so the low byte goes first whatever the machine: 24 becomes 18
// 00 in hex.
void put16(QByteArray &out, quint16 v)
{
    out.append(char(v & 0xFF));
    out.append(char(v >> 8));
}

void put32(QByteArray &out, quint32 v)
{
    for (int shift = 0; shift < 32; shift += 8)
        out.append(char((v >> shift) & 0xFF));
}

QByteArray bitmapFile(const QImage &picture)
{
    // RGB888 fixes the byte order in memory as red, green, blue, which the x * 3 offsets below
    // rely on.
    const QImage image = picture.convertToFormat(QImage::Format_RGB888);
    // Rows are padded to a multiple of four bytes: a width of 5 needs 15 bytes and takes 16, while
    // 320 needs 960 and takes no padding.
    const int rowBytes = (image.width() * 3 + 3) & ~3;
    const quint32 pixelBytes = quint32(rowBytes) * quint32(image.height());
    QByteArray out;
    out.append("BM");
    put32(out, 14 + 40 + pixelBytes);
    put16(out, 0);
    put16(out, 0);
    // The pixels start right behind the two headers, at byte 54, because a 24-bit bitmap needs no
    // palette.
    put32(out, 14 + 40);
    put32(out, 40);
    put32(out, quint32(image.width()));
    put32(out, quint32(image.height())); // positive: rows bottom up
    put16(out, 1);
    put16(out, 24);
    put32(out, 0); // BI_RGB
    put32(out, pixelBytes);
    put32(out, 2835);
    put32(out, 2835);
    put32(out, 0);
    put32(out, 0);
    for (int y = image.height() - 1; y >= 0; --y) {
        const uchar *row = image.constScanLine(y);
        for (int x = 0; x < image.width(); ++x) {
            // The file stores blue, green, red, the reverse of the order in memory.
            out.append(char(row[x * 3 + 2]));
            out.append(char(row[x * 3 + 1]));
            out.append(char(row[x * 3]));
        }
        out.append(QByteArray(rowBytes - image.width() * 3, '\0'));
    }
    return out;
}

// Night sky, a lamp with its rays, the name, a row of light swatches as in
// a RAD table, and a pale band at the foot for the version lines.
QImage aboutPicture()
{
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);

    QLinearGradient sky(0, 0, 0, 192);
    sky.setColorAt(0.0, QColor(8, 14, 40));
    sky.setColorAt(0.55, QColor(30, 38, 92));
    sky.setColorAt(1.0, QColor(120, 70, 60));
    p.fillRect(0, 0, kWidth, 192, sky);

    const QPointF lamp(160, 58);
    p.setPen(Qt::NoPen);
    // Rays stand 15 degrees apart, starting at 7.5 so that none lies along an axis. Even ones are
    // 9 degrees wide and 240 long, odd ones 5 degrees and 170.
    for (int i = 0; i < 24; ++i) {
        const qreal angle = qDegreesToRadians(i * 15.0 + 7.5);
        const qreal spread = qDegreesToRadians(i % 2 ? 2.5 : 4.5);
        const qreal reach = i % 2 ? 170 : 240;
        QPainterPath ray;
        ray.moveTo(lamp);
        ray.lineTo(lamp + QPointF(qCos(angle - spread), qSin(angle - spread)) * reach);
        ray.lineTo(lamp + QPointF(qCos(angle + spread), qSin(angle + spread)) * reach);
        ray.closeSubpath();
        QRadialGradient fade(lamp, reach);
        fade.setColorAt(0.0, QColor(255, 236, 170, 150));
        // Alpha reaches zero at the ray's own length, so its straight outer edge does not show.
        // The glow below ends at its radius of 70 in the same way.
        fade.setColorAt(1.0, QColor(255, 200, 120, 0));
        p.setBrush(fade);
        p.drawPath(ray);
    }
    QRadialGradient glow(lamp, 70);
    glow.setColorAt(0.0, QColor(255, 255, 240, 255));
    glow.setColorAt(0.15, QColor(255, 244, 190, 240));
    glow.setColorAt(0.45, QColor(255, 196, 90, 110));
    glow.setColorAt(1.0, QColor(255, 160, 60, 0));
    p.setBrush(glow);
    p.drawEllipse(lamp, 70, 70);

    QFont title(QStringLiteral("Arial"));
    title.setPixelSize(50);
    title.setBold(true);
    title.setLetterSpacing(QFont::AbsoluteSpacing, 2);
    QPainterPath name;
    name.addText(0, 0, title, QStringLiteral("Varrow"));
    const QRectF bounds = name.boundingRect();
    // The text's box need not begin at x 0, so its measured centre is moved to 160; y was the
    // baseline and becomes 142.
    name.translate(160 - bounds.center().x(), 142);
    p.setBrush(QColor(0, 0, 0, 120));
    // The shadow is drawn before the gold letters so that they cover it except for the offset of 2
    // and 3 pixels.
    p.drawPath(name.translated(2, 3));
    QLinearGradient gold(0, 142 - bounds.height(), 0, 142);
    gold.setColorAt(0.0, QColor(255, 252, 235));
    gold.setColorAt(1.0, QColor(255, 206, 110));
    p.setBrush(gold);
    p.setPen(QPen(QColor(90, 50, 20), 1));
    p.drawPath(name);

    const QColor swatches[] = {
        QColor(255, 80, 60), QColor(255, 170, 40), QColor(250, 240, 120),
        QColor(110, 220, 120), QColor(80, 170, 255), QColor(170, 110, 255),
    };
    const int count = int(std::size(swatches));
    const int size = 14, gap = 8;
    // Six swatches and five gaps take 6 * 14 + 5 * 8 = 124 pixels, so the row runs from x 98 to
    // 222, centred on 160.
    int x = 160 - (count * size + (count - 1) * gap) / 2;
    for (const QColor &c : swatches) {
        p.setPen(QPen(QColor(255, 255, 255, 160), 1));
        p.setBrush(c);
        // The half pixel puts the one-pixel outline on pixel centres; on whole coordinates
        // antialiasing would smear it over two.
        p.drawRoundedRect(QRectF(x + 0.5, 160.5, size, size), 3, 3);
        x += size + gap;
    }

    QLinearGradient band(0, 192, 0, kHeight);
    band.setColorAt(0.0, QColor(250, 238, 205));
    band.setColorAt(1.0, QColor(236, 222, 188));
    p.setPen(Qt::NoPen);
    p.fillRect(0, 192, kWidth, kHeight - 192, band);
    p.fillRect(0, 192, kWidth, 2, QColor(255, 200, 110));
    // The painter outlives the return expression, so it has to let go of the image first.
    p.end();
    return image;
}

// A lamp: a glowing bulb on a grey screw base.
QImage icon()
{
    QImage image(16, 16, QImage::Format_ARGB32);
    // A new QImage has undefined contents. The about picture can skip this step because its sky
    // and band cover the whole area.
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QRadialGradient bulb(QPointF(6.5, 5), 6);
    bulb.setColorAt(0.0, QColor(255, 255, 235));
    bulb.setColorAt(0.5, QColor(255, 226, 90));
    bulb.setColorAt(1.0, QColor(240, 150, 20));
    p.setBrush(bulb);
    p.setPen(QPen(QColor(120, 70, 0), 1));
    QPainterPath glass;
    // The outline starts and ends at the neck, x 5.5 to 10.5 at y 11.5, which is exactly the top
    // edge of the base drawn below.
    glass.moveTo(5.5, 11.5);
    glass.cubicTo(5.5, 9.5, 2.0, 8.5, 2.0, 6.0);
    glass.cubicTo(2.0, 3.0, 4.8, 0.8, 8.0, 0.8);
    glass.cubicTo(11.2, 0.8, 14.0, 3.0, 14.0, 6.0);
    glass.cubicTo(14.0, 8.5, 10.5, 9.5, 10.5, 11.5);
    glass.closeSubpath();
    p.drawPath(glass);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(110, 110, 120));
    p.drawRect(QRectF(5.5, 11.5, 5, 3));
    p.setBrush(QColor(190, 190, 200));
    p.drawRect(QRectF(5.5, 12.5, 5, 1));
    p.setBrush(QColor(60, 60, 70));
    p.drawRect(QRectF(6.5, 14.5, 3, 1.2));
    p.end();
    return image;
}

} // namespace

int main(int argc, char **argv)
{
    // Drawing text needs the application object. It also removes the options Qt knows from argc
    // and argv, so it must come before the argument count is checked.
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: makeimages FORMS_DIR\n");
        return 2;
    }
    const QString dir = QString::fromLocal8Bit(argv[1]);
    QFile bmp(dir + QStringLiteral("/about.bmp"));
    // The expected count is 54 header bytes plus 960 * 240 pixel bytes, 230454 in total; a short
    // write is thus treated like a failed open.
    if (!bmp.open(QIODevice::WriteOnly) || bmp.write(bitmapFile(aboutPicture())) != 230454) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(bmp.fileName()));
        return 1;
    }
    if (!icon().save(dir + QStringLiteral("/icon.png"), "PNG")) {
        std::fprintf(stderr, "cannot write icon.png\n");
        return 1;
    }
    return 0;
}
