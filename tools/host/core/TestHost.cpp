/*
 * Gives a plug-in the C host object it calls back into and keeps those calls as records a test can
 * read. The module sees only the raw struct and its table of entry functions; each entry finds its
 * TestHost through From, then answers, notifies or records. The record lists are appended to,
 * copied out and cleared under one mutex, so a reader gets its own copy while calls go on.
 */
#include "TestHost.h"

#include <cstddef>

namespace varnel::host {

TestHost::TestHost(Recording recording) : recording_(recording) {
    // One table serves every host: it holds no per-host state, which is what the owner pointer is
    // for.
    static const VarnelHostOps operations = {RequestEntry, ParamEditedEntry, HintTextEntry};
    shell_.raw.Ops = &operations;
    shell_.owner = this;
}

TestHost::~TestHost() = default;

TestHost& TestHost::From(VarnelHost* self) {
    // The cast from the raw struct back to its Shell holds only while raw is the first member; a
    // field put before it stops the build here.
    static_assert(offsetof(Shell, raw) == 0);
    return *reinterpret_cast<Shell*>(self)->owner;
}

void TestHost::SetTempBufferFrames(std::int32_t frames) {
    // Two floats per frame: 512 frames give 1024 zeroed floats, zero or fewer an empty buffer and
    // a null pointer. The storage may move, so the raw pointer is set again afterwards.
    tempBuffer_.assign(static_cast<std::size_t>(frames > 0 ? frames : 0) * 2, 0.0f);
    shell_.raw.TempBuffer = tempBuffer_.empty() ? nullptr : tempBuffer_.data();
}

void TestHost::SetMenuEntries(std::vector<std::pair<std::string, std::int32_t>> entries) {
    menuCaptions_.clear();
    menuEntries_.clear();
    for (auto& [caption, flags] : entries)
        menuCaptions_.push_back(std::move(caption));
    // The entries point into the caption strings, so they are built only once all captions are in
    // place: a growing vector would move the strings and leave earlier pointers dangling.
    for (std::size_t i = 0; i < entries.size(); ++i)
        menuEntries_.push_back({menuCaptions_[i].c_str(), entries[i].second});
}

std::intptr_t TestHost::Answer(std::int32_t code, std::intptr_t value) const {
    switch (code) {
    case VARNEL_HOST_MAIN_WINDOW:
        return mainWindow_;
    case VARNEL_HOST_PATH_MANAGER:
        return PathManager();
    case VARNEL_HOST_TEXT:
        return reinterpret_cast<std::intptr_t>(kHostText);
    case VARNEL_HOST_MENU_ENTRY:
        // With three entries, 0 to 2 give a pointer and 3 gives 0. The pointer lasts until the
        // next SetMenuEntries.
        if (value >= 0 && static_cast<std::size_t>(value) < menuEntries_.size())
            return reinterpret_cast<std::intptr_t>(&menuEntries_[static_cast<std::size_t>(value)]);
        return 0;
    default:
        return 0;
    }
}

std::intptr_t TestHost::RequestEntry(VarnelHost* self, std::intptr_t tag, std::int32_t code,
                                     std::intptr_t index, std::intptr_t value) {
    TestHost& host = From(self);
    if (host.recording_ == Recording::All) {
        const std::lock_guard lock(host.mutex_);
        host.requests_.push_back({std::this_thread::get_id(), tag, code, index, value});
    }
    return host.Answer(code, value);
}

void TestHost::ParamEditedEntry(VarnelHost* self, std::intptr_t tag, std::int32_t index,
                                std::int32_t value) {
    TestHost& host = From(self);
    // Runs before the mutex is taken, so the listener may itself call Edits or ClearRecords
    // without a deadlock; this edit is not in the list yet.
    if (host.editListener_)
        host.editListener_(index, value);
    if (host.recording_ == Recording::None)
        return;
    const std::lock_guard lock(host.mutex_);
    host.edits_.push_back({std::this_thread::get_id(), tag, index, value});
}

void TestHost::HintTextEntry(VarnelHost* self, std::intptr_t tag, const char* utf8) {
    TestHost& host = From(self);
    if (host.recording_ == Recording::None)
        return;
    const std::lock_guard lock(host.mutex_);
    host.hints_.push_back({std::this_thread::get_id(), tag, utf8 ? utf8 : ""});
}

std::vector<RequestRecord> TestHost::Requests() const {
    const std::lock_guard lock(mutex_);
    return requests_;
}

std::vector<EditRecord> TestHost::Edits() const {
    const std::lock_guard lock(mutex_);
    return edits_;
}

std::vector<HintRecord> TestHost::Hints() const {
    const std::lock_guard lock(mutex_);
    return hints_;
}

void TestHost::ClearRecords() {
    const std::lock_guard lock(mutex_);
    requests_.clear();
    edits_.clear();
    hints_.clear();
}

} // namespace varnel::host
