/*
 * Provides objects that answer from scripts or public fields and write the host's calls as text
 * into a CallLog owned by the test. The factory hands out the component and controller a test has
 * stored in it, and each of those holds its view as a member. Reference counts are constants and
 * release frees nothing, so the log is what shows the releases and their order. The log and the
 * objects have to outlive the host's use of them.
 */
#pragma once

// A scriptable in-process VST3 plug-in for the native tests of the VST3 run: a factory, a
// component, a separate controller and a view, each logging the calls the host makes.

#include "vst3_abi.h"
#include "vst3_host_objects.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace quillarby::plugin_host::testing {

using namespace vst3;

using CallLog = std::vector<std::string>;

// Answers queries for the listed ids with the given faces; no counting beyond a log entry.
template <class Object>
tresult answer(Object* object, const char* iid, void** obj,
               std::initializer_list<std::pair<const Uid*, void*>> faces) {
    *obj = nullptr;
    // A listed face may be null: the answer is then kResultOk with a null pointer, unlike an
    // unlisted id, which gets kNoInterface. The scripts withdraw an interface this way.
    for (const auto& [uid, face] : faces) {
        if (same_uid(iid, *uid)) {
            *obj = face;
            return kResultOk;
        }
    }
    return kNoInterface;
}

// What a view answers. With sets_size false, getSize still succeeds but leaves the caller's
// rectangle untouched.
struct ViewScript {
    tresult platform_supported = kResultOk;
    tresult attached = kResultOk;
    bool sets_size = true;
    ViewRect first_size{0, 0, 320, 240};
    ViewRect second_size{0, 0, 320, 240};
};

class FakeView final : public IPlugView {
public:
    // The script is copied, so changing the test's own copy afterwards has no effect. The log is
    // kept as a pointer and shared.
    FakeView(CallLog& log, const ViewScript& script) : log_(&log), script_(script) {}
    tresult QUILLARBY_VST3_CALL queryInterface(const TUID iid, void** obj) override {
        return answer(this, iid, obj, {{&plug_view_iid, this}, {&funknown_iid, this}});
    }
    // A fixed number and no log entry, so tests see releases but not added references.
    std::uint32_t QUILLARBY_VST3_CALL addRef() override { return 2; }
    // Returning 0 reports the last reference as gone, yet the view stays alive because it is a
    // member of its controller side.
    std::uint32_t QUILLARBY_VST3_CALL release() override {
        log_->push_back("view.release");
        return 0;
    }
    tresult QUILLARBY_VST3_CALL isPlatformTypeSupported(FIDString type) override {
        log_->push_back(std::string("view.isPlatformTypeSupported ") + type);
        return script_.platform_supported;
    }
    tresult QUILLARBY_VST3_CALL attached(void* parent, FIDString type) override {
        // The parent is logged as window or null, which keeps its address out of the expected
        // text.
        log_->push_back(std::string("view.attached ") + type +
                        (parent != nullptr ? " window" : " null"));
        return script_.attached;
    }
    tresult QUILLARBY_VST3_CALL removed() override { return note("view.removed"); }
    tresult QUILLARBY_VST3_CALL onWheel(float) override { return note("view.onWheel"); }
    tresult QUILLARBY_VST3_CALL onKeyDown(TChar, std::int16_t, std::int16_t) override {
        return note("view.onKeyDown");
    }
    tresult QUILLARBY_VST3_CALL onKeyUp(TChar, std::int16_t, std::int16_t) override {
        return note("view.onKeyUp");
    }
    tresult QUILLARBY_VST3_CALL getSize(ViewRect* size) override {
        log_->push_back("view.getSize");
        // The first query gets first_size and later ones second_size, so a view can change its
        // size between two queries. The counter moves only when a size is written.
        if (script_.sets_size) {
            *size = size_calls_++ == 0 ? script_.first_size : script_.second_size;
        }
        return kResultOk;
    }
    tresult QUILLARBY_VST3_CALL onSize(ViewRect* size) override {
        // Logs the width and height computed from the edges: {0, 0, 320, 240} becomes "view.onSize
        // 320x240".
        log_->push_back("view.onSize " + std::to_string(size->right - size->left) + "x" +
                        std::to_string(size->bottom - size->top));
        return kResultOk;
    }
    tresult QUILLARBY_VST3_CALL onFocus(TBool) override { return note("view.onFocus"); }
    tresult QUILLARBY_VST3_CALL setFrame(IPlugFrame* frame) override {
        // Kept without adding a reference, so a test can call the frame as a plug-in would.
        // Setting a null frame clears it.
        frame_ = frame;
        return note(frame != nullptr ? "view.setFrame frame" : "view.setFrame null");
    }
    tresult QUILLARBY_VST3_CALL canResize() override { return note("view.canResize"); }
    tresult QUILLARBY_VST3_CALL checkSizeConstraint(ViewRect*) override {
        return note("view.checkSizeConstraint");
    }

    IPlugFrame* frame_ = nullptr;

private:
    // Logs a call that has no scripted result and reports success.
    tresult note(const char* call) {
        log_->push_back(call);
        return kResultOk;
    }

    CallLog* log_;
    ViewScript script_;
    int size_calls_ = 0;
};

// Both the controller and, for a combined class, the component: the shared edit-controller side.
class FakeControllerSide : public IEditController, public IConnectionPoint {
public:
    // The view is given the log parameter and not log_, because view_ is declared earlier and so
    // is initialised before log_.
    FakeControllerSide(CallLog& log, std::string name, const ViewScript& view)
        : view_(log, view), log_(&log), name_(std::move(name)) {}

    tresult QUILLARBY_VST3_CALL setComponentState(IBStream* state) override {
        // Logs the bytes actually read, at most 16, cut by the returned count and not by a zero. A
        // state of STATE handed over from its start gives ".setComponentState STATE" after the
        // object's name.
        char bytes[16] = {};
        std::int32_t read = 0;
        state->read(bytes, sizeof bytes, &read);
        return note(".setComponentState " + std::string(bytes, read));
    }
    // With no parameters to describe, the lookups below refuse and the conversions return their
    // input unchanged.
    std::int32_t QUILLARBY_VST3_CALL getParameterCount() override { return 0; }
    tresult QUILLARBY_VST3_CALL getParameterInfo(std::int32_t, void*) override {
        return kResultFalse;
    }
    tresult QUILLARBY_VST3_CALL getParamStringByValue(ParamID, ParamValue, String128) override {
        return kResultFalse;
    }
    tresult QUILLARBY_VST3_CALL getParamValueByString(ParamID, TChar*, ParamValue*) override {
        return kResultFalse;
    }
    ParamValue QUILLARBY_VST3_CALL normalizedParamToPlain(ParamID, ParamValue v) override {
        return v;
    }
    ParamValue QUILLARBY_VST3_CALL plainParamToNormalized(ParamID, ParamValue v) override {
        return v;
    }
    ParamValue QUILLARBY_VST3_CALL getParamNormalized(ParamID) override { return 0; }
    tresult QUILLARBY_VST3_CALL setParamNormalized(ParamID, ParamValue) override {
        return kResultOk;
    }
    tresult QUILLARBY_VST3_CALL setComponentHandler(IComponentHandler* handler) override {
        // Stored without adding a reference; a null handler clears it.
        handler_ = handler;
        return note(handler != nullptr ? ".setComponentHandler handler"
                                       : ".setComponentHandler null");
    }
    IPlugView* QUILLARBY_VST3_CALL createView(FIDString name) override {
        note(std::string(".createView ") + name);
        // The same member is returned on repeated calls, so its count of size queries carries on.
        // With has_view false the result is null, though the call is still logged.
        return has_view ? &view_ : nullptr;
    }
    tresult QUILLARBY_VST3_CALL connect(IConnectionPoint* other) override {
        return note(std::string(".connect ") + (other != nullptr ? "other" : "null"));
    }
    tresult QUILLARBY_VST3_CALL disconnect(IConnectionPoint* other) override {
        return note(std::string(".disconnect ") + (other != nullptr ? "other" : "null"));
    }
    tresult QUILLARBY_VST3_CALL notify(IMessage*) override { return note(".notify"); }

    bool has_view = true;
    // Read by queryInterface in the derived classes; false makes the connection point come back as
    // null.
    bool has_connection = true;
    IComponentHandler* handler_ = nullptr;
    FakeView view_;

protected:
    // Prefixes the object's name, so a component logs "component.setActive 1". View entries carry
    // no owner's name.
    tresult note(const std::string& call) {
        log_->push_back(name_ + call);
        return kResultOk;
    }

    CallLog* log_;
    std::string name_;
};

class FakeController final : public FakeControllerSide {
public:
    using FakeControllerSide::FakeControllerSide;

    tresult QUILLARBY_VST3_CALL queryInterface(const TUID iid, void** obj) override {
        // FUnknown can be reached through both base interfaces, so one path is picked and used for
        // both ids. The connection point lies at another address and needs its own cast before it
        // becomes a void pointer.
        IEditController* controller = this;
        return answer(this, iid, obj,
                      {{&edit_controller_iid, controller},
                       {&funknown_iid, controller},
                       {&connection_point_iid,
                        has_connection ? static_cast<IConnectionPoint*>(this) : nullptr}});
    }
    std::uint32_t QUILLARBY_VST3_CALL addRef() override { return 2; }
    // The count stays at 1 because the test owns the object; the entry in the log is the only
    // effect.
    std::uint32_t QUILLARBY_VST3_CALL release() override {
        note(".release");
        return 1;
    }
    // Logged before the scripted result is returned, so a failing initialize still appears in the
    // log.
    tresult QUILLARBY_VST3_CALL initialize(FUnknown* context) override {
        note(".initialize");
        return initialize_result;
    }
    tresult QUILLARBY_VST3_CALL terminate() override { return note(".terminate"); }
    tresult QUILLARBY_VST3_CALL setState(IBStream*) override { return note(".setState"); }
    tresult QUILLARBY_VST3_CALL getState(IBStream*) override { return note(".getState"); }

    tresult initialize_result = kResultOk;
};

// Roles and results of the component. The result fields change just what a call returns; its log
// entry and its output are produced first.
struct ComponentScript {
    bool is_controller = false; // the component answers IEditController itself
    bool is_processor = true;
    bool has_connection = true;
    tresult initialize = kResultOk;
    tresult controller_class = kResultOk;
    tresult get_state = kResultOk;
    tresult set_active = kResultOk;
};

class FakeComponent final : public IComponent, public IAudioProcessor, public FakeControllerSide {
public:
    FakeComponent(CallLog& log, const ComponentScript& script, const ViewScript& view)
        : FakeControllerSide(log, "component", view), script_(script) {
        // Moved to the inherited field that queryInterface reads, so a test can still change it
        // after construction.
        has_connection = script.has_connection;
    }

    tresult QUILLARBY_VST3_CALL queryInterface(const TUID iid, void** obj) override {
        // The interface bases lie at different addresses, so each face is converted to its own
        // interface before it becomes a void pointer. FUnknown is answered through IComponent,
        // which keeps the object's identity the same on repeated queries.
        IComponent* component = this;
        return answer(component, iid, obj,
                      {{&component_iid, component},
                       {&funknown_iid, component},
                       {&audio_processor_iid,
                        script_.is_processor ? static_cast<IAudioProcessor*>(this) : nullptr},
                       {&connection_point_iid,
                        has_connection ? static_cast<IConnectionPoint*>(this) : nullptr},
                       {&edit_controller_iid,
                        script_.is_controller ? static_cast<IEditController*>(this) : nullptr}});
    }
    std::uint32_t QUILLARBY_VST3_CALL addRef() override { return 2; }
    std::uint32_t QUILLARBY_VST3_CALL release() override {
        note(".release");
        return 1;
    }
    // This one override serves both the component and the controller interface, so in a combined
    // class the log does not show through which of them the call came.
    tresult QUILLARBY_VST3_CALL initialize(FUnknown* context) override {
        context_ = context;
        note(".initialize");
        return script_.initialize;
    }
    tresult QUILLARBY_VST3_CALL terminate() override { return note(".terminate"); }
    tresult QUILLARBY_VST3_CALL getControllerClassId(TUID class_id) override {
        note(".getControllerClassId");
        // The id is copied even when the scripted result is a failure. The factory compares
        // against the same field when it is asked for a controller.
        std::memcpy(class_id, controller_class.data(), 16);
        return script_.controller_class;
    }
    tresult QUILLARBY_VST3_CALL setIoMode(std::int32_t) override { return note(".setIoMode"); }
    std::int32_t QUILLARBY_VST3_CALL getBusCount(std::int32_t, std::int32_t) override { return 0; }
    tresult QUILLARBY_VST3_CALL getBusInfo(std::int32_t, std::int32_t, std::int32_t,
                                           void*) override {
        return note(".getBusInfo");
    }
    tresult QUILLARBY_VST3_CALL getRoutingInfo(void*, void*) override {
        return note(".getRoutingInfo");
    }
    tresult QUILLARBY_VST3_CALL activateBus(std::int32_t, std::int32_t, std::int32_t,
                                            TBool) override {
        return note(".activateBus");
    }
    tresult QUILLARBY_VST3_CALL setActive(TBool state) override {
        note(".setActive " + std::to_string(state));
        return script_.set_active;
    }
    tresult QUILLARBY_VST3_CALL setState(IBStream*) override { return note(".setState"); }
    tresult QUILLARBY_VST3_CALL getState(IBStream* state) override {
        note(".getState");
        // Writes five bytes without the terminating zero, before the scripted result is returned.
        // The count pointer is null, so the host's stream has to accept a caller that does not
        // want the number written.
        char bytes[] = "STATE";
        state->write(bytes, 5, nullptr);
        return script_.get_state;
    }
    tresult QUILLARBY_VST3_CALL setBusArrangements(std::uint64_t*, std::int32_t, std::uint64_t*,
                                                   std::int32_t) override {
        return note(".setBusArrangements");
    }
    tresult QUILLARBY_VST3_CALL getBusArrangement(std::int32_t, std::int32_t,
                                                  std::uint64_t*) override {
        return note(".getBusArrangement");
    }
    tresult QUILLARBY_VST3_CALL canProcessSampleSize(std::int32_t) override { return kResultOk; }
    std::uint32_t QUILLARBY_VST3_CALL getLatencySamples() override { return 0; }
    tresult QUILLARBY_VST3_CALL setupProcessing(ProcessSetup* setup) override {
        // Logs mode, sample size, block size and rate in that order. The rate is cut to an
        // integer, so 48000.0 reads 48000.
        return note(".setupProcessing " + std::to_string(setup->process_mode) + " " +
                    std::to_string(setup->symbolic_sample_size) + " " +
                    std::to_string(setup->max_samples_per_block) + " " +
                    std::to_string(static_cast<int>(setup->sample_rate)));
    }
    tresult QUILLARBY_VST3_CALL setProcessing(TBool) override { return note(".setProcessing"); }
    tresult QUILLARBY_VST3_CALL process(void*) override { return note(".process"); }
    std::uint32_t QUILLARBY_VST3_CALL getTailSamples() override { return 0; }

    Uid controller_class = com_uid(0xC0, 0, 0, 0xC1);
    FUnknown* context_ = nullptr;

private:
    ComponentScript script_;
};

// One class as the three info calls report it. Clearing info_ok makes getClassInfo fail but leaves
// the other two alone, and has_unicode decides whether getClassInfoUnicode answers.
struct FakeClass {
    Uid cid;
    std::string category = "Audio Module Class";
    std::string name;
    std::string sub_categories;
    std::string vendor2;
    std::string version2;
    bool info_ok = true;
    bool has_unicode = false;
    std::u16string unicode_name;
    std::u16string unicode_vendor;
    std::u16string unicode_version;
    std::string unicode_sub_categories;
};

// Copies at most N bytes and adds no zero. For a field of 4, "abc" leaves the fourth byte as the
// caller had it, and "abcdef" stores abcd with no terminator.
template <std::size_t N> void put(char (&field)[N], const std::string& text) {
    std::memcpy(field, text.data(), std::min(N, text.size()));
}

template <std::size_t N> void put(TChar (&field)[N], const std::u16string& text) {
    // The limit counts UTF-16 units, so it is multiplied by the unit size to give bytes.
    std::memcpy(field, text.data(), std::min(N, text.size()) * sizeof(TChar));
}

class FakeFactory final : public IPluginFactory3 {
public:
    explicit FakeFactory(CallLog& log) : log_(&log) {}

    tresult QUILLARBY_VST3_CALL queryInterface(const TUID iid, void** obj) override {
        // Counts just the version 2 and 3 faces that are really handed out; release uses that
        // count to name its log entry.
        if ((same_uid(iid, plugin_factory2_iid) && version >= 2) ||
            (same_uid(iid, plugin_factory3_iid) && version >= 3)) {
            ++faces_out;
        }
        return answer(this, iid, obj,
                      {{&plugin_factory_iid, this},
                       {&funknown_iid, this},
                       {&plugin_factory2_iid, version >= 2 ? this : nullptr},
                       {&plugin_factory3_iid, version >= 3 ? this : nullptr}});
    }
    std::uint32_t QUILLARBY_VST3_CALL addRef() override { return 2; }
    // Releases of the version 2 and 3 faces are told apart from the factory's own release.
    std::uint32_t QUILLARBY_VST3_CALL release() override {
        // While faces are outstanding, a release is logged as a face's. With two handed out, the
        // first two releases are faces and the third is the factory's, so the naming holds only if
        // the host releases the faces first.
        log_->push_back(faces_out > 0 ? "factory.face.release" : "factory.release");
        faces_out = std::max(0, faces_out - 1);
        return 1;
    }
    tresult QUILLARBY_VST3_CALL getFactoryInfo(PFactoryInfo* info) override {
        put(info->vendor, factory_vendor);
        return kResultOk;
    }
    std::int32_t QUILLARBY_VST3_CALL countClasses() override {
        // Can report a count that differs from the list, for instance a negative one. Indexes past
        // the list are then refused by the info calls.
        return count_override.value_or(static_cast<std::int32_t>(classes.size()));
    }
    tresult QUILLARBY_VST3_CALL getClassInfo(std::int32_t index, PClassInfo* info) override {
        const FakeClass* fake = at(index);
        if (fake == nullptr || !fake->info_ok) {
            return kResultFalse;
        }
        std::memcpy(info->cid, fake->cid.data(), 16);
        put(info->category, fake->category);
        put(info->name, fake->name);
        return kResultOk;
    }
    tresult QUILLARBY_VST3_CALL createInstance(FIDString cid, FIDString iid, void** obj) override {
        *obj = nullptr;
        // A component is returned for whatever class id is asked. A controller needs the id the
        // component announces, so a test that sets a controller sets a component too. The casts
        // matter because the caller uses the pointer as the interface it named.
        if (same_uid(iid, component_iid) && component != nullptr) {
            log_->push_back("factory.createInstance component");
            *obj = static_cast<IComponent*>(component);
        } else if (same_uid(iid, edit_controller_iid) && controller != nullptr &&
                   same_uid(cid, component->controller_class)) {
            log_->push_back("factory.createInstance controller");
            *obj = static_cast<IEditController*>(controller);
        } else {
            log_->push_back("factory.createInstance refused");
            return kResultFalse;
        }
        return kResultOk;
    }
    // Fills in the subcategories, vendor and version, and leaves the other fields as the caller
    // had them.
    tresult QUILLARBY_VST3_CALL getClassInfo2(std::int32_t index, PClassInfo2* info) override {
        const FakeClass* fake = at(index);
        if (fake == nullptr) {
            return kResultFalse;
        }
        put(info->sub_categories, fake->sub_categories);
        put(info->vendor, fake->vendor2);
        put(info->version, fake->version2);
        return kResultOk;
    }
    tresult QUILLARBY_VST3_CALL getClassInfoUnicode(std::int32_t index,
                                                    PClassInfoW* info) override {
        const FakeClass* fake = at(index);
        if (fake == nullptr || !fake->has_unicode) {
            return kResultFalse;
        }
        put(info->name, fake->unicode_name);
        put(info->vendor, fake->unicode_vendor);
        put(info->version, fake->unicode_version);
        put(info->sub_categories, fake->unicode_sub_categories);
        return kResultOk;
    }
    tresult QUILLARBY_VST3_CALL setHostContext(FUnknown* context) override {
        log_->push_back("factory.setHostContext");
        host_context = context;
        return kResultOk;
    }

    // Highest factory interface on offer: 1 gives the base alone, 2 adds the second and 3 adds
    // both.
    int version = 3;
    std::string factory_vendor = "Factory Vendor";
    std::vector<FakeClass> classes;
    std::optional<std::int32_t> count_override;
    // The test owns both objects; a null one makes createInstance refuse that kind.
    FakeComponent* component = nullptr;
    FakeController* controller = nullptr;
    FUnknown* host_context = nullptr;
    int faces_out = 0;

private:
    const FakeClass* at(std::int32_t index) const {
        // The sign is tested before the cast, since a negative index would turn into a huge
        // unsigned one. The pointer holds until classes is changed.
        return index >= 0 && static_cast<std::size_t>(index) < classes.size() ? &classes[index]
                                                                              : nullptr;
    }

    CallLog* log_;
};

} // namespace quillarby::plugin_host::testing
