// Times a program from its start to its first window on the screen and to the first pixel painted in it,
// as an X client of the running display: it watches the root window for new top-level windows, asks the
// DAMAGE extension to report drawing in each, then starts the program. Prints "map_ms paint_ms" and ends
// the program.
//
//   firstpaint_probe [--timeout SECONDS] PROGRAM [ARGUMENTS...]
#include <xcb/damage.h>
#include <xcb/xcb.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <poll.h>
#include <set>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

double millisecondsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

int fail(const char* text) {
    std::fprintf(stderr, "firstpaint_probe: %s\n", text);
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    int first = 1;
    double timeoutSeconds = 30.0;
    if (argc > 2 && std::strcmp(argv[1], "--timeout") == 0) {
        timeoutSeconds = std::atof(argv[2]);
        first = 3;
    }
    if (first >= argc)
        return fail("usage: firstpaint_probe [--timeout SECONDS] PROGRAM [ARGUMENTS...]");

    int screenNumber = 0;
    xcb_connection_t* connection = xcb_connect(nullptr, &screenNumber);
    if (xcb_connection_has_error(connection))
        return fail("cannot connect to the X display (DISPLAY)");
    const xcb_query_extension_reply_t* damage = xcb_get_extension_data(connection, &xcb_damage_id);
    if (!damage || !damage->present)
        return fail("the X server has no DAMAGE extension");
    free(xcb_damage_query_version_reply(connection, xcb_damage_query_version(connection, 1, 1), nullptr));

    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
    for (int i = 0; i < screenNumber; ++i)
        xcb_screen_next(&screens);
    const xcb_window_t root = screens.data->root;
    const std::uint32_t rootEvents = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(connection, root, XCB_CW_EVENT_MASK, &rootEvents);
    // A round trip, so that the server watches the root before the program starts.
    free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));

    const Clock::time_point start = Clock::now();
    const pid_t child = fork();
    if (child < 0)
        return fail("fork failed");
    if (child == 0) {
        execvp(argv[first], argv + first);
        std::perror("firstpaint_probe: exec");
        _exit(127);
    }

    // A damage object for every top-level window from its creation, so that no drawing between the map
    // and our request is missed; the first drawing in a mapped window is the first painted pixel.
    std::set<xcb_window_t> mapped;
    double mapMs = -1;
    double paintMs = -1;
    const int fd = xcb_get_file_descriptor(connection);
    while (paintMs < 0) {
        xcb_generic_event_t* event = xcb_poll_for_event(connection);
        if (!event) {
            if (xcb_connection_has_error(connection))
                break;
            const double left = timeoutSeconds * 1000.0 - millisecondsSince(start);
            if (left <= 0)
                break;
            pollfd wait{fd, POLLIN, 0};
            poll(&wait, 1, static_cast<int>(left) + 1);
            int status = 0;
            if (waitpid(child, &status, WNOHANG) == child) {
                std::fprintf(stderr, "firstpaint_probe: the program ended before painting (status %d)\n",
                             status);
                return 1;
            }
            continue;
        }
        const int type = event->response_type & 0x7f;
        if (type == XCB_CREATE_NOTIFY) {
            const auto* created = reinterpret_cast<xcb_create_notify_event_t*>(event);
            // An input-only window refuses the request with an error event, which is ignored below.
            xcb_damage_create(connection, xcb_generate_id(connection), created->window,
                              XCB_DAMAGE_REPORT_LEVEL_NON_EMPTY);
            xcb_flush(connection);
        } else if (type == XCB_MAP_NOTIFY) {
            const auto* map = reinterpret_cast<xcb_map_notify_event_t*>(event);
            if (!map->override_redirect) {
                mapped.insert(map->window);
                if (mapMs < 0)
                    mapMs = millisecondsSince(start);
            }
        } else if (type == damage->first_event + XCB_DAMAGE_NOTIFY) {
            const auto* notify = reinterpret_cast<xcb_damage_notify_event_t*>(event);
            if (mapped.count(notify->drawable))
                paintMs = millisecondsSince(start);
        }
        free(event);
    }

    kill(child, SIGTERM);
    int status = 0;
    waitpid(child, &status, 0);
    xcb_disconnect(connection);
    if (paintMs < 0)
        return fail("no painted window before the time-out");
    std::printf("%.2f %.2f\n", mapMs, paintMs);
    return 0;
}
