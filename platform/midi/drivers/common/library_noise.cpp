#include "platform/midi/drivers/common/library_noise.h"

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <map>
#include <mutex>
#include <streambuf>

namespace kelvara::midi::noise {
namespace {

// std::cerr's buffer while captured: whole lines go to the listeners and
// then to libraryMessage(). Guarded, as RtMidi's threads write to it.
class LineReader final : public std::streambuf {
  public:
    int addListener(CerrListener::Hear hear) {
        std::lock_guard lock(mutex_);
        listeners_.emplace(++lastId_, std::move(hear));
        return lastId_;
    }
    void removeListener(int id) {
        std::lock_guard lock(mutex_);
        listeners_.erase(id);
    }

  protected:
    int_type overflow(int_type c) override {
        if (!traits_type::eq_int_type(c, traits_type::eof())) {
            const char byte = traits_type::to_char_type(c);
            take(&byte, 1);
        }
        return traits_type::not_eof(c);
    }
    std::streamsize xsputn(const char* text, std::streamsize count) override {
        take(text, static_cast<std::size_t>(count));
        return count;
    }

  private:
    void take(const char* text, std::size_t count) {
        std::lock_guard lock(mutex_);
        for (std::size_t i = 0; i < count; ++i) {
            if (text[i] != '\n') {
                line_ += text[i];
                continue;
            }
            if (!line_.empty()) {
                for (const auto& [id, hear] : listeners_) hear(line_);
                libraryMessage("RtMidi", line_);
            }
            line_.clear();
        }
    }

    std::mutex mutex_;
    std::map<int, CerrListener::Hear> listeners_;
    int lastId_ = 0;
    std::string line_;
};

// Never destroyed: std::cerr may be written to until the very end of the
// process, after every static object has gone. Constructed in place on
// first use, its storage static.
LineReader& reader() {
    alignas(LineReader) static unsigned char storage[sizeof(LineReader)];
    static LineReader* const made = ::new (storage) LineReader;
    return *made;
}

}  // namespace

bool debugWanted() {
    static const bool wanted = [] {
        const char* value = std::getenv("KELVARA_DEBUG");
        return value != nullptr && *value != '\0' && std::string_view(value) != "0";
    }();
    return wanted;
}

void libraryMessage(std::string_view library, std::string_view text) {
    if (!debugWanted())
        return;
    // Straight to the C stream: std::cerr is the one being read.
    std::fprintf(stderr, "%.*s: %.*s\n", static_cast<int>(library.size()), library.data(),
                 static_cast<int>(text.size()), text.data());
}

void captureStandardError() {
    static std::once_flag once;
    std::call_once(once, [] { std::cerr.rdbuf(&reader()); });
}

CerrListener::CerrListener(Hear hear) : id_(reader().addListener(std::move(hear))) {}

CerrListener::~CerrListener() {
    reader().removeListener(id_);
}

}  // namespace kelvara::midi::noise
