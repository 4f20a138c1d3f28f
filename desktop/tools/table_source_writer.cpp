#include "table_source_writer.h"

#include <algorithm>
#include <cstdio>
#include <string>

namespace quillarby::desktop::packing {
namespace {

constexpr std::size_t literal_line_bytes = 96;

/// `text` as a C++ string literal body: printable ASCII as is, everything else (and the
/// characters that would need care) as three-digit octal escapes, which never run into a
/// following digit.
void write_literal_body(std::ostream& out, const std::uint8_t* bytes, std::size_t size) {
    char escape[5];
    for (std::size_t i = 0; i < size; ++i) {
        const std::uint8_t byte = bytes[i];
        if (byte >= 0x20 && byte < 0x7F && byte != '"' && byte != '\\' && byte != '?') {
            out.put(static_cast<char>(byte));
        } else {
            std::snprintf(escape, sizeof escape, "\\%03o", byte);
            out << escape;
        }
    }
}

void write_string_literal(std::ostream& out, std::string_view text) {
    out << '"';
    write_literal_body(out, reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
    out << '"';
}

void write_byte_array(std::ostream& out, const std::string& name,
                      const std::vector<std::uint8_t>& bytes) {
    // A string literal compiles far faster than a list of numbers; its closing NUL is not part
    // of the span.
    out << "constexpr unsigned char " << name << "[] =";
    if (bytes.empty()) {
        out << " \"\"";
    }
    for (std::size_t offset = 0; offset < bytes.size(); offset += literal_line_bytes) {
        out << "\n    \"";
        write_literal_body(out, bytes.data() + offset,
                           std::min(literal_line_bytes, bytes.size() - offset));
        out << '"';
    }
    out << ";\n";
}

/// One array entry per slot: empty, or `{key, value, true}` as `write_entry` writes key and value.
template <typename WriteEntry>
void write_slots(std::ostream& out, std::string_view declaration, const SlotLayout& layout,
                 WriteEntry write_entry) {
    out << "constexpr " << declaration << "[] = {\n";
    for (const auto& slot : layout.slots) {
        if (!slot) {
            out << "    {},\n";
            continue;
        }
        out << "    {";
        write_entry(*slot);
        out << ", true},\n";
    }
    out << "};\n\n";
}

} // namespace

void write_table_source(const PackedAssets& assets, std::ostream& out) {
    out << "// Written by quillarby_asset_packer from the web build's output. Do not edit.\n"
           "#include \"assets/embedded_assets.h\"\n\n"
           "namespace quillarby::desktop {\nnamespace {\n\n";

    for (std::size_t i = 0; i < assets.files.size(); ++i) {
        out << "// ";
        write_literal_body(out, reinterpret_cast<const std::uint8_t*>(assets.files[i].path.data()),
                           assets.files[i].path.size());
        out << ": " << assets.files[i].unpacked_size << " bytes unpacked\n";
        write_byte_array(out, "packed_" + std::to_string(i), assets.files[i].packed);
        out << '\n';
    }

    write_slots(out, "PerfectHashSlot<PackedBytes> file_slots", assets.file_layout,
                [&](std::size_t index) {
                    const PackedFile& file = assets.files[index];
                    write_string_literal(out, file.path);
                    out << ", PackedBytes(packed_" << index << ", " << file.packed.size() << ")";
                });

    if (!assets.script_digests.empty()) {
        out << "constexpr PolicySource global_sources[] = {\n";
        for (const std::string& digest : assets.script_digests) {
            out << "    {\"script-src\", ";
            write_string_literal(out, digest);
            out << "},\n";
        }
        out << "};\n\n";
    }

    write_slots(out, "PerfectHashSlot<std::span<const PolicySource>> page_slots",
                assets.page_layout, [&](std::size_t index) {
                    write_string_literal(out, assets.pages[index]);
                    out << ", {}";
                });
    out << "} // namespace\n\n";

    out << "EmbeddedAssetTable embedded_asset_table() noexcept {\n"
        << "    return {PerfectHashMap<PackedBytes>{" << assets.file_layout.seed
        << "ull, file_slots},\n            "
        << (assets.script_digests.empty() ? "std::span<const PolicySource>{}" : "global_sources")
        << ",\n            PerfectHashMap<std::span<const PolicySource>>{"
        << assets.page_layout.seed << "ull, page_slots}};\n}\n\n"
        << "} // namespace quillarby::desktop\n";
}

} // namespace quillarby::desktop::packing
