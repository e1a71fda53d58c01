#include "app/display_check.h"

#include <QString>
#include <QtGlobal>

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <utility>
#include <vector>

namespace kelvara::app {
namespace {

constexpr char kWithoutDisplay[] = "; kelvara-retrieve does the same backup without one";

bool isSet(const EnvironmentLookup& environment, const char* name) {
    const char* value = environment(name);
    return value != nullptr && *value != '\0';
}

const char* systemEnvironment(const char* name) {
    return std::getenv(name);
}

// Where a message came from; Qt's file, function and category names are
// static strings, so pointers to them stay good.
struct HeldMessage {
    QtMsgType type;
    const char* file;
    int line;
    const char* function;
    const char* category;
    QString text;
};

// Qt's messages while the guard lives. The handler is a plain function, so
// what it needs is here; messages can come from Qt's own threads.
struct Held {
    std::mutex mutex;
    std::vector<HeldMessage> messages;
    QtMessageHandler previous = nullptr;
    bool passOn = false;
};

Held& held() {
    static Held state;
    return state;
}

void holdMessage(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    Held& state = held();
    if (type == QtFatalMsg) {
        if (state.passOn && state.previous) {
            // Qt's own words first, for whoever asked for them; not its abort.
            state.previous(QtWarningMsg, context, text);
        }
        const std::string line = "kelvara: " + unreachableDisplayMessage(systemEnvironment) + "\n";
        std::fputs(line.c_str(), stderr);
        std::_Exit(kNoDisplayExitStatus);
    }
    if (state.passOn) {
        if (state.previous)
            state.previous(type, context, text);
        return;
    }
    const std::lock_guard lock(state.mutex);
    state.messages.push_back(
        {type, context.file, context.line, context.function, context.category, text});
}

}  // namespace

std::optional<std::string> missingDisplayMessage(const EnvironmentLookup& environment) {
    if (isSet(environment, "DISPLAY") || isSet(environment, "WAYLAND_DISPLAY") ||
        isSet(environment, "QT_QPA_PLATFORM"))
        return std::nullopt;
    return std::string("the dialog needs a display, and none is set (DISPLAY, WAYLAND_DISPLAY)") +
           kWithoutDisplay;
}

std::string unreachableDisplayMessage(const EnvironmentLookup& environment) {
    std::string named;
    for (const char* name : {"QT_QPA_PLATFORM", "WAYLAND_DISPLAY", "DISPLAY"}) {
        if (isSet(environment, name)) {
            named = std::string(name) + "=" + environment(name);
            break;
        }
    }
    // Named on the command line (-platform) rather than in the environment.
    if (named.empty()) {
        return std::string("cannot open the display") + kWithoutDisplay;
    }
    return "cannot open the display (" + named + ")" + kWithoutDisplay;
}

DisplayOpenGuard::DisplayOpenGuard() {
    Held& state = held();
    state.passOn = isSet(systemEnvironment, "KELVARA_DEBUG");
    state.previous = qInstallMessageHandler(holdMessage);
}

DisplayOpenGuard::~DisplayOpenGuard() {
    Held& state = held();
    qInstallMessageHandler(state.previous);
    std::vector<HeldMessage> messages;
    {
        const std::lock_guard lock(state.mutex);
        messages = std::move(state.messages);
    }
    for (const HeldMessage& message : messages) {
        const QMessageLogContext context(message.file, message.line, message.function,
                                         message.category);
        qt_message_output(message.type, context, message.text);
    }
}

}  // namespace kelvara::app
