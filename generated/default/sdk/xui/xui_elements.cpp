/*
 * Keeps two maps under one mutex, from an element handle to its title object and from a handle to
 * the function that answers its messages. The two are independent: binding an object sets up no
 * answer.
 */
#include "generated/default/sdk/xui/xui_elements.h"

#include <map>
#include <mutex>

namespace title::xui {

namespace {
std::mutex g_mutex;
std::map<uint32_t, uint32_t>& Objects() {
    static std::map<uint32_t, uint32_t> objects;
    return objects;
}
std::map<uint32_t, MessageAnswer>& Answers() {
    static std::map<uint32_t, MessageAnswer> answers;
    return answers;
}
}  // namespace

void BindElement(uint32_t handle, uint32_t object) {
    std::lock_guard lock(g_mutex);
    if (object) {
        Objects()[handle] = object;
    } else {
        Objects().erase(handle);
    }
}

uint32_t ElementObject(uint32_t handle) {
    std::lock_guard lock(g_mutex);
    auto it = Objects().find(handle);
    return it == Objects().end() ? 0 : it->second;
}

void SetMessageAnswer(uint32_t handle, MessageAnswer answer) {
    std::lock_guard lock(g_mutex);
    Answers()[handle] = std::move(answer);
}

uint32_t SendMessage(Guest& g, uint32_t handle, GuestPtr<UiMessage> message) {
    // Copied out so that the answer runs unlocked and may send messages or change bindings itself;
    // holding the mutex here would deadlock.
    MessageAnswer answer;
    {
        std::lock_guard lock(g_mutex);
        auto it = Answers().find(handle);
        if (it != Answers().end()) answer = it->second;
    }
    return answer ? answer(g, message) : 0;
}

void ClearElements() {
    std::lock_guard lock(g_mutex);
    Objects().clear();
    Answers().clear();
}

}  // namespace title::xui
