/*
 * Finds the windows of one process over an X connection of its own and asks each visible one to
 * close. closeWindowsOf lists two levels of the window tree through windowsBelow, keeps the
 * windows that pass ownedBy and then viewable, and sends those the message. Each helper waits for
 * its own reply and frees it, so the walk and the checks cost a round trip per question.
 */
#include "WindowClose.h"

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

xcb_atom_t atom(xcb_connection_t* connection, const char* name)
{
    // The 0 lets the server create a name it doesn't know yet, so XCB_ATOM_NONE comes back only
    // when the request fails.
    xcb_intern_atom_reply_t* reply =
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, std::strlen(name), name), nullptr);
    const xcb_atom_t result = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return result;
}

bool viewable(xcb_connection_t* connection, xcb_window_t window)
{
    xcb_get_window_attributes_reply_t* reply =
        xcb_get_window_attributes_reply(connection, xcb_get_window_attributes(connection, window), nullptr);
    // Viewable means mapped with every ancestor mapped too, so a window in an unmapped frame
    // doesn't count. One destroyed since the tree was read gives no reply and counts as not shown.
    const bool shown = reply && reply->map_state == XCB_MAP_STATE_VIEWABLE;
    std::free(reply);
    return shown;
}

bool ownedBy(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t pidAtom, qint64 pid)
{
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, window, pidAtom, XCB_ATOM_CARDINAL, 0, 1), nullptr);
    // The length test must come first: a missing property, or one of another type, has a reply
    // with no value to read.
    const bool owned = reply && xcb_get_property_value_length(reply) == 4
                       && *static_cast<const quint32*>(xcb_get_property_value(reply)) == quint32(pid);
    std::free(reply);
    return owned;
}

// Without a window manager the windows are the root's children; with one, their frames' children.
std::vector<xcb_window_t> windowsBelow(xcb_connection_t* connection, xcb_window_t parent, int depth)
{
    std::vector<xcb_window_t> found;
    xcb_query_tree_reply_t* tree = xcb_query_tree_reply(connection, xcb_query_tree(connection, parent), nullptr);
    if (!tree)
        return found;
    const xcb_window_t* children = xcb_query_tree_children(tree);
    // Depth 1 gives the children and grandchildren, each parent ahead of its own children; depth 0
    // ends the recursion.
    for (int i = 0; i < xcb_query_tree_children_length(tree); ++i) {
        found.push_back(children[i]);
        if (depth > 0)
            for (xcb_window_t below : windowsBelow(connection, children[i], depth - 1))
                found.push_back(below);
    }
    std::free(tree);
    return found;
}

} // namespace

int closeWindowsOf(qint64 pid)
{
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection)) {
        // xcb_connect returns an object even when it fails, and that object has to be released as
        // well.
        xcb_disconnect(connection);
        return 0;
    }
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    const xcb_atom_t pidAtom = atom(connection, "_NET_WM_PID");
    const xcb_atom_t protocols = atom(connection, "WM_PROTOCOLS");
    const xcb_atom_t deleteWindow = atom(connection, "WM_DELETE_WINDOW");
    int asked = 0;
    for (xcb_window_t window : windowsBelow(connection, root, 1)) {
        if (!ownedBy(connection, window, pidAtom, pid) || !viewable(connection, window))
            continue;
        xcb_client_message_event_t message{};
        message.response_type = XCB_CLIENT_MESSAGE;
        message.format = 32;
        message.window = window;
        message.type = protocols;
        message.data.data32[0] = deleteWindow;
        message.data.data32[1] = XCB_CURRENT_TIME;
        // With an empty event mask the server delivers the event to the client that created the
        // window.
        xcb_send_event(connection, 0, window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&message));
        ++asked;
    }
    // A round trip before leaving: a connection that goes at once can take its unprocessed requests
    // with it, and the terminal would never hear that it was asked to close.
    std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
    xcb_disconnect(connection);
    return asked;
}
