/*
 * Fixes the memory layout through which host and plug-in call each other, so the order and type of
 * the members are the contract. The path starts at PluginEntry, whose factory describes the
 * classes and creates a Plugin from a Host record. Either side then asks the other for extension
 * records by string id through get_extension and casts the returned void pointer to the record
 * that belongs to that id.
 */
#pragma once

// Our declarations of the part of the CLAP C ABI (version 1.2.6) that the host uses, written
// from the published interface: plain C records of function pointers, default calling
// convention, "bool" as a C99 _Bool (one byte).

#include <cstdint>

namespace quillarby::plugin_host::clap {

using clap_id = std::uint32_t;

struct Version {
    std::uint32_t major;
    std::uint32_t minor;
    std::uint32_t revision;
};

// Declared ahead because the factory and the callbacks refer to these records by pointer before
// their members are listed.
struct Host;
struct Plugin;

// The module's "clap_entry" export.
struct PluginEntry {
    Version clap_version;
    // Called before get_factory; a false result ends the run with "init_failed". The path is
    // passed as UTF-8.
    bool (*init)(const char* plugin_path);
    void (*deinit)();
    const void* (*get_factory)(const char* factory_id);
};

// The listing requires id and name; a null vendor or version is read as empty text.
struct PluginDescriptor {
    Version clap_version;
    const char* id;
    const char* name;
    const char* vendor;
    const char* url;
    const char* manual_url;
    const char* support_url;
    const char* version;
    const char* description;
    const char* const* features; // null-terminated
};

// Functions take their own record as first argument, the C form of an object pointer. Descriptor
// indexes run from 0 to the count less one.
struct PluginFactory {
    std::uint32_t (*get_plugin_count)(const PluginFactory* factory);
    const PluginDescriptor* (*get_plugin_descriptor)(const PluginFactory* factory,
                                                     std::uint32_t index);
    const Plugin* (*create_plugin)(const PluginFactory* factory, const Host* host,
                                   const char* plugin_id);
};

// The plug-in may keep the pointer it gets in create_plugin, so the record must not move or die
// while the plug-in can still call it. host_data is how a callback finds the state of its capture.
struct Host {
    Version clap_version;
    void* host_data;
    const char* name;
    const char* vendor;
    const char* url;
    const char* version;
    const void* (*get_extension)(const Host* host, const char* extension_id);
    void (*request_restart)(const Host* host);
    void (*request_process)(const Host* host);
    void (*request_callback)(const Host* host);
};

// Slots that the host does not call still have to stay: without activate, for example,
// get_extension and on_main_thread would be read from the wrong offsets.
struct Plugin {
    const PluginDescriptor* desc;
    void* plugin_data;
    bool (*init)(const Plugin* plugin);
    void (*destroy)(const Plugin* plugin);
    bool (*activate)(const Plugin* plugin, double sample_rate, std::uint32_t min_frames,
                     std::uint32_t max_frames);
    void (*deactivate)(const Plugin* plugin);
    bool (*start_processing)(const Plugin* plugin);
    void (*stop_processing)(const Plugin* plugin);
    void (*reset)(const Plugin* plugin);
    std::int32_t (*process)(const Plugin* plugin, const void* process);
    const void* (*get_extension)(const Plugin* plugin, const char* id);
    void (*on_main_thread)(const Plugin* plugin);
};

// The api string tells which union member is valid; for "win32" it is the window handle in win32.
struct Window {
    const char* api;
    union {
        void* cocoa;
        unsigned long x11;
        void* win32;
        void* ptr;
    };
};

// The three one-byte bools are followed by one byte of padding, which puts the first ratio member
// at offset 4 and makes the record 12 bytes long.
struct GuiResizeHints {
    bool can_resize_horizontally;
    bool can_resize_vertically;
    bool preserve_aspect_ratio;
    std::uint32_t aspect_ratio_width;
    std::uint32_t aspect_ratio_height;
};

// The capture calls is_api_supported, create, get_size, set_parent and show in this order, then
// hide and destroy. This destroy ends only the editor; the plug-in has its own in Plugin.
struct PluginGui {
    bool (*is_api_supported)(const Plugin* plugin, const char* api, bool is_floating);
    bool (*get_preferred_api)(const Plugin* plugin, const char** api, bool* is_floating);
    bool (*create)(const Plugin* plugin, const char* api, bool is_floating);
    void (*destroy)(const Plugin* plugin);
    bool (*set_scale)(const Plugin* plugin, double scale);
    bool (*get_size)(const Plugin* plugin, std::uint32_t* width, std::uint32_t* height);
    bool (*can_resize)(const Plugin* plugin);
    bool (*get_resize_hints)(const Plugin* plugin, GuiResizeHints* hints);
    bool (*adjust_size)(const Plugin* plugin, std::uint32_t* width, std::uint32_t* height);
    bool (*set_size)(const Plugin* plugin, std::uint32_t width, std::uint32_t height);
    bool (*set_parent)(const Plugin* plugin, const Window* window);
    bool (*set_transient)(const Plugin* plugin, const Window* window);
    void (*suggest_title)(const Plugin* plugin, const char* title);
    bool (*show)(const Plugin* plugin);
    bool (*hide)(const Plugin* plugin);
};

// The plug-in's half of the timer extension. HostTimerSupport is the host's half under the same
// id, and timer_id is the value that register_timer wrote out.
struct PluginTimerSupport {
    void (*on_timer)(const Plugin* plugin, clap_id timer_id);
};

struct HostThreadCheck {
    bool (*is_main_thread)(const Host* host);
    bool (*is_audio_thread)(const Host* host);
};

struct HostTimerSupport {
    bool (*register_timer)(const Host* host, std::uint32_t period_ms, clap_id* timer_id);
    bool (*unregister_timer)(const Host* host, clap_id timer_id);
};

// Answers to "clap.gui" when the plug-in asks the host; the same id asked of the plug-in yields a
// PluginGui. A cast must therefore follow the side that was asked.
struct HostGui {
    void (*resize_hints_changed)(const Host* host);
    bool (*request_resize)(const Host* host, std::uint32_t width, std::uint32_t height);
    bool (*request_show)(const Host* host);
    bool (*request_hide)(const Host* host);
    void (*closed)(const Host* host, bool was_destroyed);
};

// The host compares extension ids with strcmp, so spelling and case must match exactly.
inline constexpr const char* plugin_factory_id = "clap.plugin-factory";
inline constexpr const char* gui_extension_id = "clap.gui";
inline constexpr const char* timer_support_extension_id = "clap.timer-support";
inline constexpr const char* thread_check_extension_id = "clap.thread-check";
inline constexpr const char* window_api_win32 = "win32";

} // namespace quillarby::plugin_host::clap
