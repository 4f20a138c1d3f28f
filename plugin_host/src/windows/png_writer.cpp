/*
 * Saves a frame as a PNG file through the Windows Imaging Component. The objects form a chain in
 * which each needs the one before: factory, stream on the path, encoder on the stream, one frame
 * in the encoder. The first failing step throws, and its code separates a missing component, an
 * unusable output and an encoding error. The references are released on every way out.
 */
#include "png_writer.h"

#include "failure.h"
#include "scoped_handle.h"
#include "wide_text.h"

#include <wincodec.h>
#include <windows.h>

namespace quillarby::plugin_host {
namespace {

// Published identifiers of the imaging component.
constexpr GUID wic_imaging_factory2_clsid = {
    0x317d06e8, 0x5f24, 0x433d, {0xbd, 0xf7, 0x79, 0xce, 0x68, 0xd8, 0xab, 0xc2}};
constexpr GUID wic_imaging_factory_iid = {
    0xec5ec8a9, 0xc395, 0x4314, {0x9c, 0x77, 0x54, 0xd7, 0xa9, 0x35, 0xff, 0x70}};
constexpr GUID png_container_format = {
    0x1b7cfaf4, 0x713f, 0x473c, {0xbb, 0xcd, 0x61, 0x37, 0x42, 0x5f, 0xae, 0xaf}};
constexpr GUID pixel_format_32bpp_bgra = {
    0x6fddc324, 0x4e03, 0x4bfe, {0xb1, 0x85, 0x3d, 0x77, 0x76, 0x8d, 0xc9, 0x0f}};

void require_ok(HRESULT result, const char* code) {
    require_or_fail(SUCCEEDED(result), code);
}

} // namespace

void write_png(const CapturedFrame& frame, const std::u16string& path) {
    ComRef<IWICImagingFactory> factory;
    require_ok(CoCreateInstance(wic_imaging_factory2_clsid, nullptr, CLSCTX_INPROC_SERVER,
                                wic_imaging_factory_iid, reinterpret_cast<void**>(factory.out())),
               "png_unavailable");

    ComRef<IWICStream> stream;
    require_ok(factory->CreateStream(stream.out()), "output_unwritable");
    const std::wstring wide_path = to_wide(path);
    // The output is opened before anything is encoded, and a later failure does not remove it.
    require_ok(stream->InitializeFromFilename(wide_path.c_str(), GENERIC_WRITE),
               "output_unwritable");

    ComRef<IWICBitmapEncoder> encoder;
    require_ok(factory->CreateEncoder(png_container_format, nullptr, encoder.out()), "png_failed");
    require_ok(encoder->Initialize(stream.get(), WICBitmapEncoderNoCache), "png_failed");
    ComRef<IWICBitmapFrameEncode> frame_encoder;
    require_ok(encoder->CreateNewFrame(frame_encoder.out(), nullptr), "png_failed");
    require_ok(frame_encoder->Initialize(nullptr), "png_failed");
    require_ok(
        frame_encoder->SetSize(static_cast<UINT>(frame.width), static_cast<UINT>(frame.height)),
        "png_failed");
    // SetPixelFormat may succeed and write back a different format that the encoder prefers. The
    // comparison catches this, because the pixel bytes are passed on unconverted.
    WICPixelFormatGUID format = pixel_format_32bpp_bgra;
    require_ok(frame_encoder->SetPixelFormat(&format), "png_failed");
    require_or_fail(IsEqualGUID(format, pixel_format_32bpp_bgra), "png_failed");
    // Bytes per row: a width of 400 gives 1600.
    const UINT stride = static_cast<UINT>(frame.width) * 4;
    // The length is the buffer's actual size, not height times stride, so the encoder learns how
    // much it may read. The cast only satisfies a parameter that is not const.
    require_ok(frame_encoder->WritePixels(static_cast<UINT>(frame.height), stride,
                                          static_cast<UINT>(frame.pixels.size()),
                                          const_cast<BYTE*>(frame.pixels.data())),
               "png_failed");
    // The frame has to be committed before the encoder, whose commit completes the file.
    require_ok(frame_encoder->Commit(), "png_failed");
    require_ok(encoder->Commit(), "png_failed");
}

} // namespace quillarby::plugin_host
