/*
 * Draws a writer's finished pages as a PDF through cairo, with running titles, links and an
 * outline. The input is checked first, then the outline tree is built and the targets of links and
 * outline entries are gathered as named destinations; these form a plan that is only read from
 * then on. A stretch of pages is drawn from the plan in one pass, and a long report is split into
 * stretches written on several threads and joined, or written whole when that fails. Drawing items
 * with unusable numbers and pictures that cannot be decoded are left out, while a cairo error ends
 * the write.
 */
#include "outputs/report/pdf.h"

#include "outputs/report/pdf_join.h"
#include "support/base/heap.h"
#include "support/base/image_format.h"
#include "support/base/run_beside.h"
#include "support/base/text_rules.h"
#include "support/base/utf8.h"

#include <cairo-pdf.h>
#include <cairo.h>
#include <fmt/format.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <system_error>
#include <thread>
#include <tuple>

// libjpeg's header needs <cstdio> first.
#include <jpeglib.h>

#include <gif_lib.h>

namespace vantorel {

namespace {

constexpr Rgb kCompactFooterColour = rgb(0x8A8A8A);
constexpr float kLinkLeft = 76;

bool finite(float v) { return std::isfinite(v); }

struct SurfaceDeleter {
    void operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }
};
using SurfacePtr = std::unique_ptr<cairo_surface_t, SurfaceDeleter>;

struct ContextDeleter {
    void operator()(cairo_t* c) const { cairo_destroy(c); }
};
using ContextPtr = std::unique_ptr<cairo_t, ContextDeleter>;

void set_colour(cairo_t* cr, Rgb colour) {
    cairo_set_source_rgba(cr, colour.r / 255.0, colour.g / 255.0, colour.b / 255.0, 1.0);
}

// cairo keeps these settings from one stroke to the next, so each stroke sets all four and depends
// on none before it.
void set_stroke(cairo_t* cr, double width) {
    cairo_set_line_width(cr, width);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_MITER);
    cairo_set_miter_limit(cr, 10);
}

// cairo has no quadratic curves: each becomes the cubic with control points
// P0 + 2/3 (Q - P0) and P2 + 2/3 (Q - P2).
bool append_path(cairo_t* cr, const VectorPath& path) {
    if (path.empty()) return false;
    // cx, cy is the current point, which a curve needs as its P0. sx, sy is where the subpath
    // began, and closing the path brings the current point back there.
    double cx = 0, cy = 0, sx = 0, sy = 0;
    for (const auto& command : path) {
        switch (command.kind) {
        case PathCommand::Kind::Move:
            cairo_move_to(cr, command.x, command.y);
            cx = sx = command.x;
            cy = sy = command.y;
            break;
        case PathCommand::Kind::Line:
            cairo_line_to(cr, command.x, command.y);
            cx = command.x;
            cy = command.y;
            break;
        case PathCommand::Kind::Quad: {
            // From (0, 0) to (3, 3) with control point (3, 0), the cubic's control points come out
            // as (2, 0) and (3, 1).
            const double c1x = cx + 2.0 / 3.0 * (command.cx - cx);
            const double c1y = cy + 2.0 / 3.0 * (command.cy - cy);
            const double c2x = command.x + 2.0 / 3.0 * (command.cx - command.x);
            const double c2y = command.y + 2.0 / 3.0 * (command.cy - command.y);
            cairo_curve_to(cr, c1x, c1y, c2x, c2y, command.x, command.y);
            cx = command.x;
            cy = command.y;
            break;
        }
        case PathCommand::Kind::Close:
            cairo_close_path(cr);
            cx = sx;
            cy = sy;
            break;
        }
    }
    return true;
}

void fill_path(cairo_t* cr, const VectorPath& path, Rgb colour) {
    cairo_new_path(cr);
    // shape_path gives an empty path for sizes it cannot use, so such a shape ends here without
    // being painted.
    if (!append_path(cr, path)) return;
    set_colour(cr, colour);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
    cairo_fill(cr);
}

void stroke_path(cairo_t* cr, const VectorPath& path, Rgb colour, double width) {
    cairo_new_path(cr);
    if (!append_path(cr, path)) return;
    set_colour(cr, colour);
    set_stroke(cr, width);
    cairo_stroke(cr);
}

// --- images ---

struct ByteReader {
    const std::uint8_t* data;
    std::size_t size;
    std::size_t pos = 0;
};

cairo_status_t read_png_bytes(void* closure, unsigned char* out, unsigned int length) {
    auto* reader = static_cast<ByteReader*>(closure);
    // cairo wants exactly the length it asked for, so a short rest is an error and not a partial
    // read. pos never passes size, so the subtraction cannot wrap.
    if (reader->size - reader->pos < length) return CAIRO_STATUS_READ_ERROR;
    std::memcpy(out, reader->data + reader->pos, length);
    reader->pos += length;
    return CAIRO_STATUS_SUCCESS;
}

// PNG stores its numbers with the highest byte first: 00 00 01 2C is 300.
std::uint32_t big_endian32(const std::uint8_t* p) {
    return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) | p[3];
}

bool pixel_count_allowed(std::uint64_t width, std::uint64_t height) { return decodable_image_size(width, height); }

SurfacePtr decode_png(const std::uint8_t* data, std::size_t size) {
    static constexpr std::uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    // After the 8-byte signature come a 4-byte chunk length, the name IHDR at 12, the width at 16
    // and the height at 20, hence the minimum of 24 bytes.
    if (size < 24 || std::memcmp(data, kSignature, 8) != 0 || std::memcmp(data + 12, "IHDR", 4) != 0) return nullptr;
    // The stated size is tested before cairo sees the data, so a small file claiming a huge
    // picture is turned away before its pixels are allocated.
    if (!pixel_count_allowed(big_endian32(data + 16), big_endian32(data + 20))) return nullptr;
    ByteReader reader{data, size};
    SurfacePtr surface(cairo_image_surface_create_from_png_stream(read_png_bytes, &reader));
    if (!surface || cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) return nullptr;
    return surface;
}

struct JpegErrorManager {
    // Must stay the first member: libjpeg hands back a pointer to this part only, and
    // jpeg_error_exit casts it to the whole struct to reach the jump buffer.
    jpeg_error_mgr manager;
    std::jmp_buf jump;
};

// libjpeg requires that error_exit does not return. The jump lands at the setjmp in
// decode_jpeg_pixels, which must still be running, so every libjpeg call stays inside that
// function.
void jpeg_error_exit(j_common_ptr info) { std::longjmp(reinterpret_cast<JpegErrorManager*>(info->err)->jump, 1); }
// Warnings and messages are swallowed: a file with damage that libjpeg can get past still gives a
// picture, and nothing is printed.
void jpeg_quiet(j_common_ptr, int) {}
void jpeg_no_output(j_common_ptr) {}

// Decodes to an RGB surface; CMYK files are converted here. Only plain C
// objects live in this function because libjpeg reports errors by longjmp.
cairo_surface_t* decode_jpeg_pixels(const std::uint8_t* data, std::size_t size, bool* cmyk) {
    jpeg_decompress_struct info;
    JpegErrorManager errors;
    // Volatile because it is set after setjmp and read after a longjmp; a plain local's value
    // would be indeterminate there, and the surface could be leaked or a stale pointer destroyed.
    cairo_surface_t* volatile surface = nullptr;
    info.err = jpeg_std_error(&errors.manager);
    errors.manager.error_exit = jpeg_error_exit;
    errors.manager.emit_message = jpeg_quiet;
    errors.manager.output_message = jpeg_no_output;
    // Every libjpeg error from here on arrives in this branch, which frees the decoder and the
    // surface, if one was made by then.
    if (setjmp(errors.jump)) {
        jpeg_destroy_decompress(&info);
        if (surface) cairo_surface_destroy(surface);
        return nullptr;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, data, static_cast<unsigned long>(size));
    jpeg_read_header(&info, TRUE);
    // Tested after the header and before decompression starts, so that neither the surface nor the
    // decoder's large buffers are made for a picture over the limit.
    if (!pixel_count_allowed(info.image_width, info.image_height)) {
        jpeg_destroy_decompress(&info);
        return nullptr;
    }
    const bool is_cmyk = info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK;
    *cmyk = is_cmyk;
    // libjpeg turns YCCK into CMYK but neither of them into RGB, so four-channel files are asked
    // for as CMYK and converted in the loop below.
    info.out_color_space = is_cmyk ? JCS_CMYK : JCS_RGB;
    jpeg_start_decompress(&info);
    const int components = info.output_components;
    // The loop reads four bytes a pixel for CMYK and three otherwise; with any other count it
    // would read past the row.
    if ((is_cmyk && components != 4) || (!is_cmyk && components != 3)) {
        jpeg_destroy_decompress(&info);
        return nullptr;
    }
    surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, static_cast<int>(info.output_width),
                                         static_cast<int>(info.output_height));
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        jpeg_destroy_decompress(&info);
        cairo_surface_destroy(surface);
        return nullptr;
    }
    cairo_surface_flush(surface);
    unsigned char* pixels = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    // The row belongs to the decoder's image pool, so it is freed with the decoder, on the error
    // path as well.
    JSAMPARRAY row = (*info.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&info), JPOOL_IMAGE,
                                               info.output_width * static_cast<JDIMENSION>(components), 1);
    // Adobe writes CMYK inverted (0 = full ink).
    const bool inverted = info.saw_Adobe_marker;
    while (info.output_scanline < info.output_height) {
        // Taken before the read, which moves output_scanline on to the next row.
        const JDIMENSION y = info.output_scanline;
        jpeg_read_scanlines(&info, row, 1);
        auto* out = reinterpret_cast<std::uint32_t*>(pixels + static_cast<std::ptrdiff_t>(y) * stride);
        const unsigned char* in = row[0];
        for (JDIMENSION x = 0; x < info.output_width; ++x) {
            unsigned r, g, b;
            if (is_cmyk) {
                unsigned c = in[4 * x], m = in[4 * x + 1], ye = in[4 * x + 2], k = in[4 * x + 3];
                // Brings both kinds to the inverted form, where 255 is no ink, so that one formula
                // serves: c 128 with k 255 gives red 128, and k 0 gives black whatever the other
                // inks are.
                if (!inverted) c = 255 - c, m = 255 - m, ye = 255 - ye, k = 255 - k;
                r = c * k / 255, g = m * k / 255, b = ye * k / 255;
            } else {
                r = in[3 * x], g = in[3 * x + 1], b = in[3 * x + 2];
            }
            // cairo's pixels are 32-bit words in the machine's own byte order, so they are put
            // together by shifts and not written byte by byte.
            out[x] = 0xFF000000u | (r << 16) | (g << 8) | b;
        }
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    // Pairs with the flush above: cairo has to be told that the pixels were changed without its
    // knowledge.
    cairo_surface_mark_dirty(surface);
    return surface;
}

const cairo_user_data_key_t kMimeBytesKey{};

// Drops the reference that decode_jpeg gave the surface, once cairo no longer needs the bytes.
void release_mime_bytes(void* bytes) { delete static_cast<std::shared_ptr<const std::vector<std::uint8_t>>*>(bytes); }

SurfacePtr decode_jpeg(const std::shared_ptr<const std::vector<std::uint8_t>>& bytes, std::size_t size) {
    bool cmyk = false;
    SurfacePtr surface(decode_jpeg_pixels(bytes->data(), size, &cmyk));
    if (!surface) return nullptr;
    if (!cmyk) {
        // The PDF embeds the original JPEG stream; CMYK ones are drawn from the RGB pixels.
        auto* keep = new std::shared_ptr<const std::vector<std::uint8_t>>(bytes);
        // cairo does not copy the stream, so the surface holds a shared_ptr of its own that keeps
        // the bytes alive until release_mime_bytes runs. On failure cairo does not take it over,
        // so it is deleted here, and the picture is then drawn from its decoded pixels.
        if (cairo_surface_set_mime_data(surface.get(), CAIRO_MIME_TYPE_JPEG, bytes->data(), size, release_mime_bytes,
                                        keep) != CAIRO_STATUS_SUCCESS) {
            delete keep;
        }
    }
    return surface;
}

int read_gif_bytes(GifFileType* gif, GifByteType* out, int length) {
    auto* reader = static_cast<ByteReader*>(gif->UserData);
    if (length <= 0) return 0;
    // Unlike the PNG reader this returns what is left, even 0 at the end of the data; giflib
    // compares the count with what it asked for and reports the error itself.
    const std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(length), reader->size - reader->pos);
    std::memcpy(out, reader->data + reader->pos, n);
    reader->pos += n;
    return static_cast<int>(n);
}

struct GifCloser {
    void operator()(GifFileType* gif) const {
        int error = 0;
        DGifCloseFile(gif, &error);
    }
};

// The first frame of a GIF, its transparent colour left transparent.
SurfacePtr decode_gif(const std::uint8_t* data, std::size_t size) {
    ByteReader reader{data, size};
    int error = 0;
    std::unique_ptr<GifFileType, GifCloser> gif(DGifOpen(&reader, read_gif_bytes, &error));
    if (!gif) return nullptr;
    // A canvas stated as 0 counts as 1 here and is let through, because the surface is made to the
    // frame's size, which is tested on its own below.
    if (!pixel_count_allowed(std::max(gif->SWidth, 1), std::max(gif->SHeight, 1))) return nullptr;
    // -1 stands for no transparent colour; pixel indexes are never negative, so it matches none.
    int transparent = -1;
    for (;;) {
        GifRecordType record = UNDEFINED_RECORD_TYPE;
        if (DGifGetRecordType(gif.get(), &record) == GIF_ERROR) return nullptr;
        if (record == EXTENSION_RECORD_TYPE) {
            int code = 0;
            GifByteType* extension = nullptr;
            if (DGifGetExtension(gif.get(), &code, &extension) == GIF_ERROR) return nullptr;
            // The first byte is the block's length, the lowest bit of the next says whether a
            // transparent colour is set, and byte 4 holds its index, so a shorter block is
            // ignored. The extension comes before the frame it applies to, hence the variable
            // outside the loop.
            if (code == GRAPHICS_EXT_FUNC_CODE && extension && extension[0] >= 4) {
                transparent = (extension[1] & 1) ? extension[4] : -1;
            }
            // All of an extension's sub-blocks have to be read before the next record can be.
            while (extension) {
                if (DGifGetExtensionNext(gif.get(), &extension) == GIF_ERROR) return nullptr;
            }
            continue;
        }
        // Reaching the end of the file before any frame counts as a picture that cannot be
        // decoded.
        if (record != IMAGE_DESC_RECORD_TYPE) return nullptr;
        if (DGifGetImageDesc(gif.get()) == GIF_ERROR) return nullptr;
        const int width = gif->Image.Width, height = gif->Image.Height;
        if (width <= 0 || height <= 0 || !pixel_count_allowed(width, height)) return nullptr;
        // The frame's own colour table comes before the one shared by the whole file; a file with
        // neither gives no picture.
        const ColorMapObject* colours = gif->Image.ColorMap ? gif->Image.ColorMap : gif->SColorMap;
        if (!colours || !colours->Colors) return nullptr;
        SurfacePtr surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height));
        if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) return nullptr;
        cairo_surface_flush(surface.get());
        unsigned char* pixels = cairo_image_surface_get_data(surface.get());
        const int stride = cairo_image_surface_get_stride(surface.get());
        std::vector<GifPixelType> row(static_cast<std::size_t>(width));
        std::vector<int> order;
        if (gif->Image.Interlace) {
            // Interlaced rows are stored in four passes: for a height of 8 they arrive as rows 0,
            // 4, 2, 6, 1, 3, 5, 7. The order list gives each row read its place in the surface.
            static constexpr int kStart[4] = {0, 4, 2, 1}, kStep[4] = {8, 8, 4, 2};
            for (int pass = 0; pass < 4; ++pass) {
                for (int y = kStart[pass]; y < height; y += kStep[pass]) order.push_back(y);
            }
        } else {
            for (int y = 0; y < height; ++y) order.push_back(y);
        }
        for (int y : order) {
            if (DGifGetLine(gif.get(), row.data(), width) == GIF_ERROR) return nullptr;
            auto* out = reinterpret_cast<std::uint32_t*>(pixels + static_cast<std::ptrdiff_t>(y) * stride);
            for (int x = 0; x < width; ++x) {
                const int index = row[static_cast<std::size_t>(x)];
                // An index past the colour table becomes transparent too and is never looked up.
                // Pixels are either fully opaque or all zero, so the premultiplied form cairo
                // expects needs no multiplication.
                if (index == transparent || index >= colours->ColorCount) {
                    out[x] = 0;
                    continue;
                }
                const GifColorType& c = colours->Colors[index];
                out[x] = 0xFF000000u | (std::uint32_t(c.Red) << 16) | (std::uint32_t(c.Green) << 8) | c.Blue;
            }
        }
        cairo_surface_mark_dirty(surface.get());
        return surface;
    }
}

SurfacePtr decode_image(const page_item::Image& image) {
    if (!image.bytes) return nullptr;
    // The stated length may be more than the buffer holds, so the smaller of the two bounds every
    // decoder.
    const std::size_t size = std::min(image.length, image.bytes->size());
    if (size == 0) return nullptr;
    switch (image.format) {
    case ImageFormat::Png: return decode_png(image.bytes->data(), size);
    case ImageFormat::Jpeg: return decode_jpeg(image.bytes, size);
    case ImageFormat::Gif: return decode_gif(image.bytes->data(), size);
    }
    return nullptr;
}

void draw_image(cairo_t* cr, const page_item::Image& image) {
    if (!(finite(image.x) && finite(image.y) && finite(image.width) && finite(image.height) && image.width > 0 &&
          image.height > 0)) {
        return;
    }
    SurfacePtr surface = decode_image(image);
    if (!surface) return;
    const int w = cairo_image_surface_get_width(surface.get());
    const int h = cairo_image_surface_get_height(surface.get());
    if (w <= 0 || h <= 0) return;
    // The part the document shows, in whole pixels: the rest is cut off, and
    // that part is stretched over the box as the document stretches it. A
    // sub-surface padded at its edges keeps the smoothing filter from
    // drawing a line of the cut-off pixels around the box.
    auto side = [](float fraction) { return finite(fraction) ? std::clamp(fraction, 0.0f, 1.0f) : 0.0f; };
    // For 200 pixels with 0.1 cut on the left and 0.25 on the right, left is 20 and the shown
    // width 130. Fractions outside 0 to 1 are clamped, and ones that are not finite cut nothing.
    const int left = static_cast<int>(std::lround(side(image.crop_left) * w));
    const int top = static_cast<int>(std::lround(side(image.crop_top) * h));
    const int shown_w = w - left - static_cast<int>(std::lround(side(image.crop_right) * w));
    const int shown_h = h - top - static_cast<int>(std::lround(side(image.crop_bottom) * h));
    // Cuts that meet or overlap leave no pixel to show, and the scale below would divide by zero.
    if (shown_w < 1 || shown_h < 1) return;
    const bool cropped = left > 0 || top > 0 || shown_w < w || shown_h < h;
    // Without a crop this takes a second reference to the same surface, so that `part` owns one
    // reference in both cases.
    SurfacePtr part(cropped ? cairo_surface_create_for_rectangle(surface.get(), left, top, shown_w, shown_h)
                            : cairo_surface_reference(surface.get()));
    if (cairo_surface_status(part.get()) != CAIRO_STATUS_SUCCESS) return;
    cairo_save(cr);
    cairo_translate(cr, image.x, image.y);
    // From here on one unit is one pixel of the shown part: 130 pixels in a box 65 points wide
    // give a scale of 0.5. The rectangle below is therefore given in pixels.
    cairo_scale(cr, image.width / shown_w, image.height / shown_h);
    cairo_set_source_surface(cr, part.get(), 0, 0);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
    if (cropped) cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
    cairo_new_path(cr);
    cairo_rectangle(cr, 0, 0, shown_w, shown_h);
    cairo_fill(cr);
    cairo_restore(cr);
}

// --- text ---

// Text is drawn through a context of its own for each face, size and colour,
// which keeps its font: a context switched from one font to another looks the
// font up in cairo's font map, which all threads share under one lock (one
// context switched between fonts: about 1.15× the time of a long report;
// bench/NOTES.md, "A text context per face").
class TextContexts {
public:
    TextContexts(cairo_surface_t* surface, const cairo_font_options_t* options)
        : surface_(surface), options_(options) {}

    // A context drawing in the face at the size and colour; null when cairo
    // cannot make one.
    cairo_t* context(const ReportFace& face, float size, Rgb colour) {
        const std::uint32_t rgb = (std::uint32_t(colour.r) << 16) | (std::uint32_t(colour.g) << 8) | colour.b;
        // A face is known by its address, so the faces must not move while these contexts are in
        // use. A new entry starts without a context and is set up once; later calls find it ready.
        auto [found, added] = contexts_.try_emplace({&face, size, rgb});
        Held& held = found->second;
        if (added) {
            held.context.reset(cairo_create(surface_));
            cairo_set_font_options(held.context.get(), options_);
            cairo_set_font_face(held.context.get(), face.pdf_font.get());
            cairo_set_font_size(held.context.get(), size);
            set_colour(held.context.get(), colour);
        }
        // cairo_create reports failure through the context's status and not by returning null. A
        // failed context stays in the map, where status() finds it.
        if (cairo_status(held.context.get()) != CAIRO_STATUS_SUCCESS) return nullptr;
        return held.context.get();
    }

    // The first failure of any of the contexts.
    cairo_status_t status() const {
        for (const auto& [key, held] : contexts_)
            if (cairo_status(held.context.get()) != CAIRO_STATUS_SUCCESS) return cairo_status(held.context.get());
        return CAIRO_STATUS_SUCCESS;
    }

private:
    struct Held {
        ContextPtr context;
    };
    // Both pointers are borrowed: the surface and the font options must outlive this object.
    cairo_surface_t* surface_;
    const cairo_font_options_t* options_;
    std::map<std::tuple<const ReportFace*, float, std::uint32_t>, Held> contexts_;
};

void draw_text(TextContexts& contexts, const ReportFonts& fonts, const page_item::Text& item) {
    // Written as !(size > 0) so that a size that is not a number is turned away along with zero
    // and negative ones.
    if (item.font >= fonts.faces.size() || !(item.size > 0) || !finite(item.size) || !finite(item.x) ||
        !finite(item.y)) {
        return;
    }
    // Kept for the whole function, because the glyphs' byte positions point into this text and
    // cairo accepts only valid UTF-8.
    const std::string text = lossy_utf8(item.text);
    // The text has already been put in left-to-right order by visual_order, and the letter forms
    // have to be chosen with that in mind.
    const auto glyphs = collect_text_glyphs(text, fonts, item.font, TextOrder::Drawn);
    if (glyphs.empty()) return;
    // One show call per stretch of glyphs of one face: characters no report
    // face maps are drawn in the installed face that covers them.
    double pen = item.x;
    std::vector<cairo_glyph_t> placed;
    std::vector<cairo_text_cluster_t> clusters;
    for (std::size_t from = 0; from < glyphs.size();) {
        std::size_t to = from + 1;
        while (to < glyphs.size() && glyphs[to].face == glyphs[from].face) ++to;
        placed.resize(to - from);
        clusters.resize(to - from);
        for (std::size_t i = from; i < to; ++i) {
            placed[i - from].index = glyphs[i].glyph;
            // Offsets and advances are multiples of the size: an advance of 0.5 at size 12 moves
            // the pen 6 points. The offsets shift this glyph alone; only the advance carries over,
            // and the pen runs on from one face's stretch to the next.
            placed[i - from].x = pen + glyphs[i].x_offset * item.size;
            placed[i - from].y = item.y + glyphs[i].y_offset * item.size;
            pen += static_cast<double>(glyphs[i].advance * item.size);
            // Each glyph is tied to the bytes it stands for, so that the PDF's text can be
            // searched and copied.
            clusters[i - from].num_bytes = static_cast<int>(glyphs[i].byte_length);
            clusters[i - from].num_glyphs = 1;
        }
        // cairo refuses clusters that do not add up to exactly the bytes passed, so the range runs
        // from the first glyph's start to the last glyph's end.
        const std::size_t byte_start = glyphs[from].byte_start;
        const std::size_t byte_end = glyphs[to - 1].byte_start + glyphs[to - 1].byte_length;
        // A stretch whose context failed is skipped here; write_pages finds the failure through
        // status() at the end of the page.
        if (cairo_t* cr = contexts.context(*glyphs[from].face, item.size, item.colour)) {
            cairo_show_text_glyphs(cr, text.data() + byte_start, static_cast<int>(byte_end - byte_start), placed.data(),
                                   static_cast<int>(placed.size()), clusters.data(), static_cast<int>(clusters.size()),
                                   static_cast<cairo_text_cluster_flags_t>(0));
        }
        from = to;
    }
}

void draw_running_text(TextContexts& contexts, const ReportFonts& fonts, std::string text, float x, float y, float size,
                       Rgb colour) {
    draw_text(contexts, fonts, page_item::Text{std::move(text), x, y, size, kBuiltinRegular, colour});
}

float regular_width(const ReportFonts& fonts, std::string_view text, float size) {
    LayoutStyle style;
    style.size = size;
    style.font = kBuiltinRegular;
    return text_width(fonts, style, text);
}

void draw_rule(cairo_t* cr, float x1, float y, float x2) {
    stroke_path(cr, {{PathCommand::Kind::Move, x1, y}, {PathCommand::Kind::Line, x2, y}}, kRuleColour, 0.6);
}

void draw_running_texts(cairo_t* cr, TextContexts& contexts, const ReportFonts& fonts, const ReportWriter& writer,
                        std::size_t page, const PageFormat& format, const RunningTitles& titles) {
    const std::size_t total = writer.pages.size();
    // A document page fills the sheet with its own layout, so it gets no header or rules, just one
    // small centred line near the foot. Limiting the text to the width less 40 leaves at least 20
    // points on each side.
    if (format.document_page) {
        const float size = 6.5f;
        const std::string text = shorten_to_width(
            fonts,
            fmt::format("{} \u00B7 {} \u00B7 Page {} of {}", titles.footer_label, titles.header_text, page + 1, total),
            kBuiltinRegular, size, format.width - 40);
        const float width = regular_width(fonts, text, size);
        draw_running_text(contexts, fonts, text, (format.width - width) / 2, format.height - 10, size,
                          kCompactFooterColour);
        return;
    }
    if (!page_has_no_header(writer.header_free_pages, page)) {
        // The date is measured first and set flush right, and the title gets what remains less a
        // gap of 20: beside a date 60 points wide it has 461.28 - 60 - 20 = 381.28.
        const float wd = regular_width(fonts, titles.header_date, 8);
        draw_running_text(contexts, fonts, titles.header_date, kContentRight - wd, 44, 8, kSecondaryTextColour);
        draw_running_text(
            contexts, fonts,
            shorten_to_width(fonts, titles.header_text, kBuiltinRegular, 8, (kContentRight - kContentLeft) - wd - 20),
            kContentLeft, 44, 8, kSecondaryTextColour);
        draw_rule(cr, kContentLeft, 52, kContentRight);
    }
    // The footer stands outside the header test, so a page without a header still gets its number.
    draw_rule(cr, kContentLeft, 793.89f, kContentRight);
    draw_running_text(contexts, fonts, titles.footer_label, kContentLeft, 805.89f, 8, kSecondaryTextColour);
    const std::string number = fmt::format("Page {} of {}", page + 1, total);
    draw_running_text(contexts, fonts, number, kContentRight - regular_width(fonts, number, 8), 805.89f, 8,
                      kSecondaryTextColour);
}

// --- icon ---

void draw_icon(cairo_t* cr, const page_item::Icon& icon) {
    // The icon is drawn on a grid of 16 units, so at size 32 one unit is 2 points. Later shapes
    // cover earlier ones, which makes the order of the calls below matter.
    const float u = icon.size / 16;
    const float X = icon.x, Y = icon.y;
    auto rect = [&](float a, float b, float w, float h, float r) {
        return shape_path(X + a * u, Y + b * u, w * u, h * u, r * u);
    };
    fill_path(cr, rect(1, 1, 9, 12, 1), rgb(0x0067C0));
    fill_path(cr, icon_sheet_path(X, Y, u, 0), rgb(0xFFFFFF));
    // A stroke lies half on each side of its path; one unit wide and moved in by half a unit, it
    // ends at the sheet's edge.
    stroke_path(cr, icon_sheet_path(X, Y, u, 0.5f), rgb(0x8AA0B8), u);
    fill_path(cr, rect(5, 7, 8, 2, 0), rgb(0xB3261E));
    fill_path(cr, rect(6, 10, 6, 2, 0), rgb(0x1F4FBF));
}

bool all_finite(std::initializer_list<float> values) {
    return std::all_of(values.begin(), values.end(), [](float v) { return std::isfinite(v); });
}

// --- destinations ---

struct Destination {
    std::uint64_t page;
    float x;
    float y;
};

// The name is made from the place itself, in hundredths of a point, so links, outline entries and
// the destinations they lead to agree without a lookup table: page 2, x 76, y 100.5 is
// p2x7600y10050.
std::string destination_name(const Destination& d) {
    return fmt::format("p{}x{}y{}", d.page, static_cast<long long>(std::lround(d.x * 100)),
                       static_cast<long long>(std::lround(d.y * 100)));
}

// Used both when destinations are gathered and when links are written, so a link is never written
// without its destination having been planned. The far corner is tested as well, since two finite
// numbers can add up to infinity.
bool valid_link(const page_item::LinkArea& link, std::size_t total) {
    return link.target_page < total && all_finite({link.x, link.y, link.x + link.width, link.y + link.height}) &&
           link.width >= 0 && link.height >= 0 && finite(link.target_y);
}

// Lands 12 points above the target, to leave some room over it, but not above the page: y 100
// gives 88 and y 5 gives 0.
Destination link_destination(const page_item::LinkArea& link) {
    return {link.target_page, kLinkLeft, std::max(link.target_y - 12, 0.0f)};
}

void collect_outline_destinations(const std::vector<OutlineNode>& nodes, std::size_t total,
                                  std::vector<Destination>& out) {
    // Iterative walk: the outline's depth is bounded by its 8-bit levels, but no recursion is needed.
    std::vector<const OutlineNode*> stack;
    for (const auto& node : nodes) stack.push_back(&node);
    while (!stack.empty()) {
        const OutlineNode* node = stack.back();
        stack.pop_back();
        // An entry past the end is placed on the last page, exactly as add_outline does it; if the
        // two differed, the names would not match. total must be at least 1, or the subtraction
        // wraps.
        out.push_back({std::min<std::uint64_t>(node->page, total - 1), 0, node->y});
        for (const auto& child : node->children) stack.push_back(&child);
    }
}

void add_outline(cairo_surface_t* surface, const std::vector<OutlineNode>& nodes, int parent, std::size_t total) {
    struct Pending {
        const OutlineNode* node;
        int parent;
    };
    std::vector<Pending> queue;
    // Taken from the back, so entries are pushed in reverse to come out in reading order: A with a
    // child a1, followed by B, is added as A, a1, B. A parent always comes before its children,
    // which need the id cairo gave it.
    for (auto it = nodes.rbegin(); it != nodes.rend(); ++it) queue.push_back({&*it, parent});
    while (!queue.empty()) {
        const Pending item = queue.back();
        queue.pop_back();
        const Destination dest{std::min<std::uint64_t>(item.node->page, total - 1), 0, item.node->y};
        const std::string attributes = fmt::format("dest='{}'", destination_name(dest));
        const int id = cairo_pdf_surface_add_outline(
            surface, item.parent, lossy_utf8(item.node->title).c_str(), attributes.c_str(),
            item.node->open ? CAIRO_PDF_OUTLINE_FLAG_OPEN : static_cast<cairo_pdf_outline_flags_t>(0));
        const auto& children = item.node->children;
        for (auto it = children.rbegin(); it != children.rend(); ++it) queue.push_back({&*it, id});
    }
}

cairo_status_t append_bytes(void* closure, const unsigned char* data, unsigned int length) {
    auto* out = static_cast<std::vector<std::uint8_t>*>(closure);
    // The closure is the vector in write_pages, which receives the file piece by piece in order.
    out->insert(out->end(), data, data + length);
    return CAIRO_STATUS_SUCCESS;
}

bool valid_page_size(const PageFormat& format) {
    return finite(format.width) && finite(format.height) && format.width > 0 && format.height > 0;
}

// Shapes need no test of their numbers here, because shape_path makes that test. A link area
// matches no case; write_pages sets those aside and writes them as tags.
void draw_item(cairo_t* cr, TextContexts& contexts, const ReportFonts& fonts, const PageItem& item) {
    if (const auto* text = std::get_if<page_item::Text>(&item)) {
        draw_text(contexts, fonts, *text);
    } else if (const auto* shape = std::get_if<page_item::FilledShape>(&item)) {
        fill_path(cr, shape_path(shape->x, shape->y, shape->width, shape->height, shape->corner_radius), shape->colour);
    } else if (const auto* outline = std::get_if<page_item::OutlinedShape>(&item)) {
        stroke_path(cr, shape_path(outline->x, outline->y, outline->width, outline->height, outline->corner_radius),
                    outline->colour, 0.6);
    } else if (const auto* line = std::get_if<page_item::Line>(&item)) {
        if (!all_finite({line->x1, line->y1, line->x2, line->y2, line->thickness}) || line->thickness < 0) return;
        stroke_path(cr, {{PathCommand::Kind::Move, line->x1, line->y1}, {PathCommand::Kind::Line, line->x2, line->y2}},
                    line->colour, line->thickness);
    } else if (const auto* check = std::get_if<page_item::CheckMark>(&item)) {
        const float x = check->x, y = check->y, s = check->size;
        if (!all_finite({x, y, s})) return;
        // With y pointing down, a mark of size 10 runs from (1, 5.5) down to (4, 8.5) and up to
        // (9.5, 1.5) within its box.
        stroke_path(cr,
                    {{PathCommand::Kind::Move, x + 0.1f * s, y + 0.55f * s},
                     {PathCommand::Kind::Line, x + 0.4f * s, y + 0.85f * s},
                     {PathCommand::Kind::Line, x + 0.95f * s, y + 0.15f * s}},
                    check->colour, 1.3);
    } else if (const auto* icon = std::get_if<page_item::Icon>(&item)) {
        if (!all_finite({icon->x, icon->y, icon->size}) || !(icon->size > 0)) return;
        draw_icon(cr, *icon);
    } else if (const auto* image = std::get_if<page_item::Image>(&item)) {
        draw_image(cr, *image);
    }
}

}  // namespace

VectorPath shape_path(float x, float y, float w, float h, float r) {
    using K = PathCommand::Kind;
    // The far corner is tested in place of the sizes, which also catches a sum that overflows. The
    // empty path returned here draws nothing.
    if (!all_finite({x, y, x + w, y + h}) || !(w >= 0) || !(h >= 0)) return {};
    if (!(r > 0)) {
        return {{K::Move, x, y}, {K::Line, x + w, y}, {K::Line, x + w, y + h}, {K::Line, x, y + h}, {K::Close}};
    }
    // Held to half of the shorter side so that the corners cannot overlap: a box of 10 by 4 with
    // radius 3 gets 2.
    const float rr = std::min({r, w / 2, h / 2});
    // A Quad lists its end point first and its control point second; the control point here is the
    // corner the curve rounds off.
    return {
        {K::Move, x + rr, y},
        {K::Line, x + w - rr, y},
        {K::Quad, x + w, y + rr, x + w, y},
        {K::Line, x + w, y + h - rr},
        {K::Quad, x + w - rr, y + h, x + w, y + h},
        {K::Line, x + rr, y + h},
        {K::Quad, x, y + h - rr, x, y + h},
        {K::Line, x, y + rr},
        {K::Quad, x + rr, y, x, y},
        {K::Close},
    };
}

VectorPath icon_sheet_path(float ox, float oy, float u, float b) {
    using K = PathCommand::Kind;
    // Turns grid positions into points. Commands without a curve get a control point as well,
    // which append_path does not read.
    auto p = [&](K kind, float a, float c, float ca = 0, float cc = 0) {
        return PathCommand{kind, ox + a * u, oy + c * u, ox + ca * u, oy + cc * u};
    };
    // b is the distance, in grid units, by which the outline lies inside the sheet's edge. The
    // upper right corner is cut at 45 degrees, and moving such an edge in by b slides its ends by
    // about 0.4 b (the square root of 2, less 1), hence that factor.
    return {
        p(K::Move, 5 + b, 3 + b),
        p(K::Line, 11 - 0.4f * b, 3 + b),
        p(K::Line, 14 - b, 6 + 0.4f * b),
        p(K::Line, 14 - b, 14 - b),
        p(K::Quad, 13 - b, 15 - b, 14 - b, 15 - b),
        p(K::Line, 5 + b, 15 - b),
        p(K::Quad, 4 + b, 14 - b, 4 + b, 15 - b),
        p(K::Line, 4 + b, 4 + b),
        p(K::Quad, 5 + b, 3 + b, 4 + b, 3 + b),
        PathCommand{K::Close},
    };
}

std::vector<OutlineNode> build_outline(const std::vector<OutlineEntry>& entries, std::size_t& cursor,
                                       std::uint8_t minimum_level) {
    std::vector<OutlineNode> nodes;
    // The cursor is shared with the recursive calls, so each entry is used once, and one of a
    // lower level ends the call and is left to the caller. Levels 0, 1, 1, 0 give two roots, the
    // first with two children; after a 0, a 2 becomes its child directly.
    while (cursor < entries.size() && entries[cursor].level >= minimum_level) {
        const OutlineEntry& entry = entries[cursor];
        ++cursor;
        OutlineNode node{entry.title, entry.page, std::max(entry.y - 12, 0.0f), entry.level == 0, {}};
        // Levels are 8-bit, so this recursion is at most 256 deep.
        if (entry.level < 255)
            node.children = build_outline(entries, cursor, static_cast<std::uint8_t>(entry.level + 1));
        nodes.push_back(std::move(node));
    }
    return nodes;
}

std::size_t page_part(const std::vector<std::pair<std::uint64_t, std::uint64_t>>& part_starts, std::uint64_t page,
                      std::size_t title_count) {
    // Searched from the back, so the last part starting at or before the page wins, which needs
    // the starts in page order. With parts 0 and 1 starting at pages 0 and 5, page 4 is in part 0
    // and page 7 in part 1. The result is held to the last title, since it is used as an index.
    for (auto it = part_starts.rbegin(); it != part_starts.rend(); ++it) {
        if (it->first <= page) {
            const std::uint64_t last = title_count == 0 ? 0 : title_count - 1;
            return static_cast<std::size_t>(std::min<std::uint64_t>(it->second, last));
        }
    }
    return 0;
}

bool page_has_no_header(const std::vector<std::uint64_t>& header_free_pages, std::uint64_t page) {
    // Without a list, the first page alone goes without a header.
    if (header_free_pages.empty()) return page == 0;
    return std::find(header_free_pages.begin(), header_free_pages.end(), page) != header_free_pages.end();
}

std::string shorten_to_width(const ReportFonts& fonts, std::string_view text, std::uint16_t font, float size,
                             float width) {
    LayoutStyle style;
    style.size = size;
    style.font = font;
    if (text_width(fonts, style, text) <= width) return std::string(text);
    const std::string ellipsis = "\u2026";
    const float e = text_width(fonts, style, ellipsis);
    float em = 0;
    std::size_t taken = 0;
    for (std::size_t pos = 0; pos < text.size();) {
        const auto [c, length] = utf8_next(text, pos);
        // Advances are summed as multiples of the size and scaled when compared. Whole characters
        // are taken while they and the ellipsis fit, so a width too small for even one gives the
        // ellipsis alone.
        const float next = em + drawn_glyph(fonts, font, c).glyph.advance;
        if (size * next + e > width) break;
        em = next;
        pos += length;
        taken = pos;
    }
    return std::string(text.substr(0, taken)) + ellipsis;
}

namespace {

using Destinations = std::map<std::uint64_t, std::set<std::pair<std::string, std::pair<float, float>>>>;

// What every part of a report's PDF is drawn from.
struct PdfPlan {
    // The plan holds references only, so what it points to must outlive every write. Several
    // threads read it at once, and nothing may change it meanwhile.
    const ReportWriter& writer;
    const std::vector<RunningTitles>& titles;
    const std::vector<OutlineNode>& outline;
    const Destinations& destinations;
};

// The PDF of the pages [first, last) of the plan's report, numbered and
// headed as in the whole, with the outline when asked.
Result<std::vector<std::uint8_t>> write_pages(const PdfPlan& plan, const ReportFonts& fonts, std::size_t first,
                                              std::size_t last, bool with_outline) {
    const ReportWriter& writer = plan.writer;
    const std::size_t total = writer.pages.size();
    // Declared before the surface, which writes into it until it is finished.
    std::vector<std::uint8_t> bytes;
    const PageFormat opening = first < writer.page_formats.size() ? writer.page_formats[first] : PageFormat{};
    SurfacePtr surface(cairo_pdf_surface_create_for_stream(append_bytes, &bytes, opening.width, opening.height));
    if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) {
        return fail(
            fmt::format("could not write the PDF: {}", cairo_status_to_string(cairo_surface_status(surface.get()))));
    }
    cairo_pdf_surface_set_metadata(surface.get(), CAIRO_PDF_METADATA_TITLE,
                                   lossy_utf8(plan.titles.front().document_title).c_str());
    cairo_pdf_surface_set_metadata(surface.get(), CAIRO_PDF_METADATA_CREATOR, "Vantorel");
    // Equal inputs give equal bytes: no creation date.
    cairo_pdf_surface_set_metadata(surface.get(), CAIRO_PDF_METADATA_CREATE_DATE, "");

    {
        // The contexts live in a block of their own, so that they are released before the surface
        // is finished.
        ContextPtr context(cairo_create(surface.get()));
        cairo_t* cr = context.get();
        const std::unique_ptr<cairo_font_options_t, void (*)(cairo_font_options_t*)> options(
            cairo_font_options_create(), cairo_font_options_destroy);
        // With hinting off, glyph widths are not rounded to whole pixels and so match the
        // unrounded widths the text was placed with.
        cairo_font_options_set_hint_metrics(options.get(), CAIRO_HINT_METRICS_OFF);
        cairo_font_options_set_hint_style(options.get(), CAIRO_HINT_STYLE_NONE);
        TextContexts contexts(surface.get(), options.get());

        // Without one structure tag around everything, link tags leave a damaged cross-reference table.
        cairo_tag_begin(cr, "Document", "");
        for (std::size_t i = first; i < last; ++i) {
            const PageFormat format = i < writer.page_formats.size() ? writer.page_formats[i] : PageFormat{};
            if (i > first) {
                // The page before is closed first, so that the new size applies to the page about
                // to be drawn. The stretch's first page got its size when the surface was made.
                cairo_show_page(cr);
                cairo_pdf_surface_set_size(surface.get(), format.width, format.height);
            }
            const RunningTitles& part = plan.titles[page_part(writer.part_starts, i, plan.titles.size())];
            draw_running_texts(cr, contexts, fonts, writer, i, format, part);

            std::vector<const page_item::LinkArea*> links;
            for (const auto& item : writer.pages[i].items) {
                if (const auto* link = std::get_if<page_item::LinkArea>(&item)) {
                    links.push_back(link);
                } else {
                    draw_item(cr, contexts, fonts, item);
                }
            }
            for (const auto* link : links) {
                if (!valid_link(*link, total)) continue;
                // Nothing is drawn between the link's two tags, so its area has to be given by the
                // rect. The destination may be on a page that another part writes.
                const std::string attributes =
                    fmt::format("rect=[{:.3f} {:.3f} {:.3f} {:.3f}] dest='{}'", link->x, link->y, link->width,
                                link->height, destination_name(link_destination(*link)));
                cairo_tag_begin(cr, CAIRO_TAG_LINK, attributes.c_str());
                cairo_tag_end(cr, CAIRO_TAG_LINK);
            }
            // A destination is written with the page it lies on, so each part defines those of its
            // own pages.
            if (auto found = plan.destinations.find(i); found != plan.destinations.end()) {
                for (const auto& [name, point] : found->second) {
                    const std::string attributes =
                        fmt::format("name='{}' x={:.3f} y={:.3f}", name, point.first, point.second);
                    cairo_tag_begin(cr, CAIRO_TAG_DEST, attributes.c_str());
                    cairo_tag_end(cr, CAIRO_TAG_DEST);
                }
            }
            // Tested after each page, so a failure stops the work early. The text contexts carry a
            // status of their own, which is why both are asked.
            if (cairo_status(cr) != CAIRO_STATUS_SUCCESS) {
                return fail(fmt::format("could not write the PDF: {}", cairo_status_to_string(cairo_status(cr))));
            }
            if (const cairo_status_t status = contexts.status(); status != CAIRO_STATUS_SUCCESS)
                return fail(fmt::format("could not write the PDF: {}", cairo_status_to_string(status)));
        }
        cairo_tag_end(cr, "Document");
        if (with_outline && total > 0) add_outline(surface.get(), plan.outline, CAIRO_PDF_OUTLINE_ROOT, total);
        // The loop closes a page only when another follows, so the last one is closed here. A
        // report without pages thus becomes one blank page.
        cairo_show_page(cr);
    }
    // Finishing writes the rest of the file through append_bytes, so the bytes are complete, and
    // the status final, only after this call.
    cairo_surface_finish(surface.get());
    if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) {
        return fail(
            fmt::format("could not write the PDF: {}", cairo_status_to_string(cairo_surface_status(surface.get()))));
    }
    return bytes;
}

// The report's pages in `parts` stretches, written at once on the threads
// the process may use and joined; each thread draws with faces of its own
// (a report's faces cache what they measure and take no lock). The parts
// are the same on any number of threads, and so are the bytes.
Result<std::vector<std::uint8_t>> write_parts(const PdfPlan& plan, const ReportFonts& fonts, std::size_t parts) {
    const std::size_t total = plan.writer.pages.size();
    // Each slot starts as a failure, so a part that is never reached cannot pass for a written
    // one.
    std::vector<Result<std::vector<std::uint8_t>>> written(parts,
                                                           fail("could not write the PDF: a part was not written"));
    std::atomic<std::size_t> next{0};
    auto write = [&](const ReportFonts& own) {
        // Threads take the next part number from the shared counter until none is left. Each
        // number goes to one thread, which writes to that slot alone, so the vector needs no lock.
        for (std::size_t k; (k = next.fetch_add(1)) < parts;) {
            // An exception leaving a thread's function would end the whole process, so it is
            // turned into a failed part instead.
            try {
                // Neighbouring parts share a bound, so no page is lost or written twice: 10 pages
                // in 3 parts are 0 to 3, 3 to 6 and 6 to 10, the end not included. The first part
                // alone carries the outline.
                written[k] = write_pages(plan, own, total * k / parts, total * (k + 1) / parts, k == 0);
            } catch (const std::exception& error) {
                written[k] = fail(fmt::format("could not write the PDF: {}", error.what()));
            }
        }
    };
    {
        // Copied here, before any thread draws with `fonts`.
        std::vector<ReportFonts> copies;
#ifndef FUZZING_BUILD_MODE_UNSAFE_FOR_PRODUCTION
        const std::size_t threads = std::min<std::size_t>(parts, usable_processors());
        // Starts at 1 because the calling thread draws as well, with `fonts`. A copy that fails
        // only means fewer threads.
        for (std::size_t t = 1; t < threads; ++t) {
            Result<ReportFonts> copy = copy_report_fonts(fonts);
            if (!copy) break;
            copies.push_back(std::move(*copy));
        }
#endif
        // Declared after the copies, so the threads are joined before the faces they draw with are
        // destroyed, and every part is finished before the results are read. The copies are
        // complete by now; adding one later could move those already in use.
        std::vector<std::jthread> helpers;
        for (const ReportFonts& own : copies) {
            try {
                helpers.emplace_back([&write, &own] {
                    prepare_thread_heap();
                    write(own);
                });
            } catch (const std::system_error&) {
                // When the system gives no more threads, those already running and this one share
                // out all the parts.
                break;
            }
        }
        write(fonts);
    }
    std::vector<std::vector<std::uint8_t>> bytes;
    for (auto& part : written) {
        // One failed part fails the whole, and write_report_pdf then writes the report in a single
        // piece.
        if (!part) return fail(std::move(part.error()));
        bytes.push_back(std::move(*part));
    }
    return join_pdf_parts(bytes);
}

}  // namespace

std::size_t pdf_part_count(std::size_t pages, std::size_t pages_per_part) {
    if (pages_per_part == 0) return 1;
    // Before the upper limit, 85 pages at 20 a part make 4 parts, and 10 pages make 1. There are
    // never more parts than pages, so none is empty, except for a report without pages.
    return std::clamp<std::size_t>(pages / pages_per_part, 1, kMostPdfParts);
}

Result<std::vector<std::uint8_t>> write_report_pdf(const ReportWriter& writer, const ReportFonts& fonts,
                                                   const std::vector<RunningTitles>& titles,
                                                   std::size_t pages_per_part) {
    // At least one set of titles is needed: write_pages takes the document title from the first
    // and indexes the list for every page.
    if (titles.empty()) return fail("could not write the PDF: no running titles");
    for (const auto& format : writer.page_formats) {
        if (!valid_page_size(format)) return fail("bad page size");
    }
    const std::size_t total = writer.pages.size();
    if (total > kReportPageLimit)
        return fail(fmt::format("the report would have {} pages, past the limit of {}", total, kReportPageLimit));

    // Every destination is named and placed on its page, so that links and
    // outline entries reach pages before and after them alike (in another
    // part too).
    std::size_t cursor = 0;
    // A minimum level of 0 accepts every entry, so this one call reads the list to its end.
    const std::vector<OutlineNode> outline = build_outline(writer.outline, cursor, 0);
    Destinations destinations;
    auto add_destination = [&](const Destination& d) {
        // Kept by page so that write_pages can find those of the page at hand, and in a set so
        // that a target several links share is written once. Both containers are sorted, which
        // gives the same order on every run.
        destinations[d.page].insert({destination_name(d), {d.x, d.y}});
    };
    if (total > 0) {
        for (const auto& page : writer.pages) {
            for (const auto& item : page.items) {
                if (const auto* link = std::get_if<page_item::LinkArea>(&item); link && valid_link(*link, total)) {
                    add_destination(link_destination(*link));
                }
            }
        }
        std::vector<Destination> outline_destinations;
        collect_outline_destinations(outline, total, outline_destinations);
        for (const auto& d : outline_destinations) add_destination(d);
    }

    const PdfPlan plan{writer, titles, outline, destinations};
    if (const std::size_t parts = pdf_part_count(total, pages_per_part); parts > 1) {
        if (auto joined = write_parts(plan, fonts, parts)) return joined;
        // Pages that cannot be joined are written again as one.
    }
    return write_pages(plan, fonts, 0, total, true);
}

}  // namespace vantorel
