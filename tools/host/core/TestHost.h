#pragma once

#include "varnel/plugin.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace varnel::host {

struct RequestRecord {
    std::thread::id thread;
    std::intptr_t tag = 0;
    std::int32_t code = 0;
    std::intptr_t index = 0;
    std::intptr_t value = 0;
};

struct EditRecord {
    std::thread::id thread;
    std::intptr_t tag = 0;
    std::int32_t index = 0;
    std::int32_t value = 0;
};

struct HintRecord {
    std::thread::id thread;
    std::intptr_t tag = 0;
    std::string text;
};

// What a host keeps of the calls it receives. An instance whose message loop runs all the time
// (an editor that a foreign host pumps) sends an idle request on every pass, so a host that
// lives that long keeps nothing.
enum class Recording { All, None };

// The host object a digital audio workstation would provide: records every call the plug-in
// makes on it (from any thread) and answers the construction requests.
class TestHost {
public:
    // Called for every ParamEdited, on the plug-in's calling thread, recorded or not.
    using EditListener = std::function<void(std::int32_t index, std::int32_t value)>;

    explicit TestHost(Recording recording = Recording::All);
    ~TestHost();

    TestHost(const TestHost&) = delete;
    TestHost& operator=(const TestHost&) = delete;

    VarnelHost* Raw() { return &shell_.raw; }

    // The host's shared float buffer holds 2 x frames floats.
    void SetTempBufferFrames(std::int32_t frames);

    void SetMainWindow(std::intptr_t window) { mainWindow_ = window; }
    void SetAppWindow(std::intptr_t window) { shell_.raw.AppWindow = window; }
    std::intptr_t MainWindow() const { return mainWindow_; }
    std::intptr_t PathManager() const { return reinterpret_cast<std::intptr_t>(&pathManager_); }
    static constexpr const char* kHostText = "Quillon test host";

    // Entries answered to VARNEL_HOST_MENU_ENTRY (the host's part of a control's context menu).
    void SetMenuEntries(std::vector<std::pair<std::string, std::int32_t>> entries);

    void SetEditListener(EditListener listener) { editListener_ = std::move(listener); }
    // A host that only needs the records while it asks the module something (the texts the
    // parameter catalogue reads) stops keeping them afterwards.
    void SetRecording(Recording recording) { recording_.store(recording); }

    std::vector<RequestRecord> Requests() const;
    std::vector<EditRecord> Edits() const;
    std::vector<HintRecord> Hints() const;
    void ClearRecords();

private:
    static std::intptr_t RequestEntry(VarnelHost* self, std::intptr_t tag, std::int32_t code,
                                      std::intptr_t index, std::intptr_t value);
    static void ParamEditedEntry(VarnelHost* self, std::intptr_t tag, std::int32_t index,
                                 std::int32_t value);
    static void HintTextEntry(VarnelHost* self, std::intptr_t tag, const char* utf8);
    static TestHost& From(VarnelHost* self);

    std::intptr_t Answer(std::int32_t code, std::intptr_t value) const;

    struct Shell {
        VarnelHost raw{};
        TestHost* owner = nullptr;
    };
    Shell shell_;
    std::atomic<Recording> recording_;
    EditListener editListener_;
    std::intptr_t mainWindow_ = 0x4600;
    int pathManager_ = 0;
    std::vector<float> tempBuffer_;
    std::vector<std::string> menuCaptions_;
    std::vector<VarnelMenuEntry> menuEntries_;

    mutable std::mutex mutex_;
    std::vector<RequestRecord> requests_;
    std::vector<EditRecord> edits_;
    std::vector<HintRecord> hints_;
};

} // namespace varnel::host
