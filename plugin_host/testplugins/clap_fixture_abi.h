#pragma once

// The CLAP test plug-in's own statement of the C interface (version 1.2.6), written apart from
// the host's declarations: every record as its fields in memory order, every function table in
// slot order, and the identifier texts. A slot or record that the host gets wrong therefore
// meets a plug-in that disagrees; fixture_abi_agreement_test.cpp sets the two statements side by
// side. Includes no Windows header, so that the comparison also compiles in the native build.

#include <cstdint>

namespace quillarby::testplugins::clap_abi {

struct HostRecord;
struct PluginRecord;

struct VersionTriple {
    std::uint32_t major, minor, revision;
};

inline constexpr VersionTriple interface_version{1, 2, 6};

// The "clap_entry" export.
struct EntryRecord {
    VersionTriple version;
    bool (*init)(const char* module_path);
    void (*deinit)();
    const void* (*get_factory)(const char* factory_id);
};

struct DescriptorRecord {
    VersionTriple version;
    const char* id;
    const char* name;
    const char* vendor;
    const char* url;
    const char* manual_url;
    const char* support_url;
    const char* version_text;
    const char* description;
    const char* const* features; // ends with a null entry
};

struct FactoryRecord {
    std::uint32_t (*count)(const FactoryRecord*);
    const DescriptorRecord* (*descriptor)(const FactoryRecord*, std::uint32_t index);
    const PluginRecord* (*create)(const FactoryRecord*, const HostRecord*, const char* id);
};

struct HostRecord {
    VersionTriple version;
    void* host_data;
    const char* name;
    const char* vendor;
    const char* url;
    const char* version_text;
    const void* (*get_extension)(const HostRecord*, const char* id);
    void (*request_restart)(const HostRecord*);
    void (*request_process)(const HostRecord*);
    void (*request_callback)(const HostRecord*);
};

struct PluginRecord {
    const DescriptorRecord* descriptor;
    void* plugin_data;
    bool (*init)(const PluginRecord*);
    void (*destroy)(const PluginRecord*);
    bool (*activate)(const PluginRecord*, double sample_rate, std::uint32_t min_frames,
                     std::uint32_t max_frames);
    void (*deactivate)(const PluginRecord*);
    bool (*start_processing)(const PluginRecord*);
    void (*stop_processing)(const PluginRecord*);
    void (*reset)(const PluginRecord*);
    std::int32_t (*process)(const PluginRecord*, const void* process_data);
    const void* (*get_extension)(const PluginRecord*, const char* id);
    void (*on_main_thread)(const PluginRecord*);
};

// The window handed to set_parent: the API name, then one pointer-sized handle.
struct WindowRecord {
    const char* api;
    void* handle;
};

struct ResizeHintsRecord {
    bool horizontal;
    bool vertical;
    bool keep_aspect;
    std::uint32_t aspect_width;
    std::uint32_t aspect_height;
};

struct PluginGuiTable {
    bool (*is_api_supported)(const PluginRecord*, const char* api, bool floating);
    bool (*get_preferred_api)(const PluginRecord*, const char** api, bool* floating);
    bool (*create)(const PluginRecord*, const char* api, bool floating);
    void (*destroy)(const PluginRecord*);
    bool (*set_scale)(const PluginRecord*, double scale);
    bool (*get_size)(const PluginRecord*, std::uint32_t* width, std::uint32_t* height);
    bool (*can_resize)(const PluginRecord*);
    bool (*get_resize_hints)(const PluginRecord*, ResizeHintsRecord* hints);
    bool (*adjust_size)(const PluginRecord*, std::uint32_t* width, std::uint32_t* height);
    bool (*set_size)(const PluginRecord*, std::uint32_t width, std::uint32_t height);
    bool (*set_parent)(const PluginRecord*, const WindowRecord* window);
    bool (*set_transient)(const PluginRecord*, const WindowRecord* window);
    void (*suggest_title)(const PluginRecord*, const char* title);
    bool (*show)(const PluginRecord*);
    bool (*hide)(const PluginRecord*);
};

struct PluginTimerTable {
    void (*on_timer)(const PluginRecord*, std::uint32_t timer_id);
};

struct HostThreadCheckTable {
    bool (*is_main_thread)(const HostRecord*);
    bool (*is_audio_thread)(const HostRecord*);
};

struct HostTimerTable {
    bool (*register_timer)(const HostRecord*, std::uint32_t period_ms, std::uint32_t* timer_id);
    bool (*unregister_timer)(const HostRecord*, std::uint32_t timer_id);
};

struct HostGuiTable {
    void (*resize_hints_changed)(const HostRecord*);
    bool (*request_resize)(const HostRecord*, std::uint32_t width, std::uint32_t height);
    bool (*request_show)(const HostRecord*);
    bool (*request_hide)(const HostRecord*);
    void (*closed)(const HostRecord*, bool was_destroyed);
};

inline constexpr char factory_id[] = "clap.plugin-factory";
inline constexpr char gui_id[] = "clap.gui";
inline constexpr char timer_support_id[] = "clap.timer-support";
inline constexpr char thread_check_id[] = "clap.thread-check";
inline constexpr char win32_api[] = "win32";

} // namespace quillarby::testplugins::clap_abi
