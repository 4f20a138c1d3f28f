#pragma once

// The test plug-in's own statement of the interface ids, kept apart from the host's: each id is
// written as the text of its GUID and turned into the Windows memory layout of a GUID here.
// A native test compares this table with the host's ids, so that one wrong id cannot pass on
// both sides.

#include <cstddef>
#include <cstring>

namespace quillarby_fixture {

struct InterfaceText {
    const char* name;
    const char* guid_text; // 32 hexadecimal digits: Data1, Data2, Data3, then Data4's 8 bytes
};

inline constexpr InterfaceText interface_texts[] = {
    {"FUnknown", "0000000000000000C000000000000046"},
    {"IPluginFactory", "7A4D811C52114A1FAED9D2EE0B43BF9F"},
    {"IPluginFactory2", "0007B650F24B4C0BA464EDB9F00B2ABB"},
    {"IPluginFactory3", "4555A2ABC1234E579B12291036878931"},
    {"IPluginBase", "22888DDB156E45AE8358B34808190625"},
    {"IComponent", "E831FF31F2D54301928EBBEE25697802"},
    {"IAudioProcessor", "42043F99B7DA453CA569E79D9AAEC33D"},
    {"IEditController", "DCD7BBE37742448DA874AACC979C759E"},
    {"IConnectionPoint", "70A4156F6E6E4026989148BFAA60D8D1"},
    {"IPlugView", "5BC32507D06049EAA6151B522B755B29"},
    {"IPlugFrame", "367FAF01AFA946938D4DA2A0ED0882A3"},
    {"IHostApplication", "58E595CCDB2D49698B6AAF8C36A664E5"},
    {"IComponentHandler", "93A0BEA30BD045DB8E890B0CC1E46AC6"},
    {"IBStream", "C3BF6EA2309947529B6BF9901EE33E9B"},
    {"IMessage", "936F033BC6C047DBBB0882F813C1E613"},
    {"IAttributeList", "1E5F0AEBCC7F4533A254401138AD5EE4"},
};

inline int hex_digit(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

// The GUID's memory bytes: Data1 (4 bytes) and Data2, Data3 (2 bytes each) are little-endian
// numbers, Data4 is stored as written. False for a text that is not 32 upper-case digits.
inline bool guid_bytes_from_text(const char* text, unsigned char out[16]) {
    if (text == nullptr || std::strlen(text) != 32) {
        return false;
    }
    unsigned char written[16];
    for (int i = 0; i < 16; ++i) {
        const int high = hex_digit(text[2 * i]);
        const int low = hex_digit(text[2 * i + 1]);
        if (high < 0 || low < 0) {
            return false;
        }
        written[i] = static_cast<unsigned char>(high * 16 + low);
    }
    // Reverse each little-endian group: Data1 = bytes 0..3, Data2 = 4..5, Data3 = 6..7.
    static const int source_of[16] = {3, 2, 1, 0, 5, 4, 7, 6, 8, 9, 10, 11, 12, 13, 14, 15};
    for (int i = 0; i < 16; ++i) {
        out[i] = written[source_of[i]];
    }
    return true;
}

// The id of the named interface, or false when the name is not in the table.
inline bool interface_id(const char* name, unsigned char out[16]) {
    for (const InterfaceText& entry : interface_texts) {
        if (std::strcmp(entry.name, name) == 0) {
            return guid_bytes_from_text(entry.guid_text, out);
        }
    }
    return false;
}

} // namespace quillarby_fixture
