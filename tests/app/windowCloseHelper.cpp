// Closes a program's window the way a window manager does: it sends the
// window the WM_DELETE_WINDOW message of the X protocol. It waits for the
// first viewable top-level window whose _NET_WM_PID is the given process,
// then (after the delay) sends the message and checks that the server took it.
//
// Usage: kiv_xclose PID TIMEOUT_MS [DELAY_MS]   (display from $DISPLAY)
// Output: "closed 0xWINDOW" when sent.
// Exit codes: 0 sent, 1 no such window within the time, 2 usage, 3 no display,
// 4 the server refused the message.
#include <xcb/xcb.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <thread>

namespace {

constexpr int kPollMs = 5;

template <typename T>
using reply = std::unique_ptr<T, decltype(&std::free)>;

template <typename T>
reply<T> owned(T *value)
{
    return reply<T>(value, &std::free);
}

xcb_atom_t atomNamed(xcb_connection_t *connection, const char *name)
{
    const auto answer = owned(xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, uint16_t(std::strlen(name)), name), nullptr));
    return answer ? answer->atom : xcb_atom_t(XCB_ATOM_NONE);
}

bool isViewable(xcb_connection_t *connection, xcb_window_t window)
{
    const auto attributes = owned(
        xcb_get_window_attributes_reply(connection, xcb_get_window_attributes(connection, window), nullptr));
    return attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
}

bool belongsTo(xcb_connection_t *connection, xcb_window_t window, xcb_atom_t pidAtom, uint32_t pid)
{
    const auto property = owned(xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, window, pidAtom, XCB_ATOM_CARDINAL, 0, 1), nullptr));
    if (!property || xcb_get_property_value_length(property.get()) != int(sizeof(uint32_t)))
        return false;
    uint32_t owner = 0;
    std::memcpy(&owner, xcb_get_property_value(property.get()), sizeof owner);
    return owner == pid;
}

xcb_window_t findWindow(xcb_connection_t *connection, xcb_window_t root, xcb_atom_t pidAtom, uint32_t pid)
{
    const auto tree = owned(xcb_query_tree_reply(connection, xcb_query_tree(connection, root), nullptr));
    if (!tree)
        return XCB_WINDOW_NONE;
    const xcb_window_t *children = xcb_query_tree_children(tree.get());
    const int count = xcb_query_tree_children_length(tree.get());
    for (int i = 0; i < count; ++i) {
        if (isViewable(connection, children[i]) && belongsTo(connection, children[i], pidAtom, pid))
            return children[i];
    }
    return XCB_WINDOW_NONE;
}

bool sendDelete(xcb_connection_t *connection, xcb_window_t window)
{
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = window;
    message.type = atomNamed(connection, "WM_PROTOCOLS");
    message.data.data32[0] = atomNamed(connection, "WM_DELETE_WINDOW");
    message.data.data32[1] = XCB_CURRENT_TIME;
    // Checked: the round trip makes sure the server has the message before
    // this helper disconnects.
    const auto error = owned(xcb_request_check(
        connection, xcb_send_event_checked(connection, 0, window, XCB_EVENT_MASK_NO_EVENT,
                                           reinterpret_cast<const char *>(&message))));
    return !error;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 3 || argc > 4)
        return 2;
    const auto pid = uint32_t(std::strtoul(argv[1], nullptr, 10));
    const int timeoutMs = std::atoi(argv[2]);
    const int delayMs = argc == 4 ? std::atoi(argv[3]) : 0;
    if (pid == 0 || timeoutMs <= 0 || delayMs < 0)
        return 2;

    xcb_connection_t *connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection)) {
        xcb_disconnect(connection);
        return 3;
    }
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    const xcb_atom_t pidAtom = atomNamed(connection, "_NET_WM_PID");

    int exitCode = 1;
    for (int waited = 0; waited < timeoutMs; waited += kPollMs) {
        const xcb_window_t window = findWindow(connection, root, pidAtom, pid);
        if (window == XCB_WINDOW_NONE) {
            std::this_thread::sleep_for(std::chrono::milliseconds(kPollMs));
            continue;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
        exitCode = sendDelete(connection, window) ? 0 : 4;
        if (exitCode == 0)
            std::printf("closed 0x%x\n", window);
        break;
    }
    xcb_disconnect(connection);
    return exitCode;
}
