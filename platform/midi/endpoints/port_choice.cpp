/*
 * Picks at most one input and one output from the listed ports. Each direction is first narrowed
 * to candidates, by the wanted name or by leaving out loopbacks and synthesizers; a direction left
 * with none, or with several for one name, gets a problem text instead of a port. The rest is
 * searched for an input and an output of the same device, and only without such a pair is each
 * direction settled by itself. Ports are passed around as indexes into the caller's lists, so a
 * choice holds only for the lists it was made from.
 */
#include "platform/midi/endpoints/port_choice.h"

#include <algorithm>
#include <cctype>
#include <tuple>

namespace kelvara::midi {
namespace {

std::string lowered(std::string_view text) {
    std::string out(text);
    // Taking each char as unsigned matters: std::tolower is undefined for negative values other
    // than EOF, which the bytes of a UTF-8 name can be where char is signed.
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

// Only the text is lowered here: the needle must come already lowered, or one with a capital in it
// would never match.
bool holds(std::string_view text, const std::string& loweredNeedle) {
    return lowered(text).find(loweredNeedle) != std::string::npos;
}

bool is(std::string_view text, const std::string& loweredName) {
    return lowered(text) == loweredName;
}

// The port's name or one of its aliases passes `test`.
template <typename Test>
bool anyName(const PortInfo& port, Test test) {
    return test(port.name) || std::any_of(port.aliases.begin(), port.aliases.end(),
                                          [&](const std::string& alias) { return test(alias); });
}

// The ports a run may take: by name when one is wanted, else every one but
// the loopbacks and the synthesizers; never our own.
std::vector<std::size_t> candidates(const std::vector<PortInfo>& ports, std::string_view wanted) {
    if (!wanted.empty())
        return portsNamed(ports, wanted);
    std::vector<std::size_t> out;
    for (std::size_t i = 0; i < ports.size(); ++i) {
        if (!ports[i].ownPort && !ports[i].loopback && !ports[i].synthesizer)
            out.push_back(i);
    }
    return out;
}

std::string problemWith(const std::vector<PortInfo>& ports, std::string_view wanted,
                        const std::vector<std::size_t>& named) {
    if (named.size() > 1) {
        std::string names;
        for (std::size_t index : named) names += (names.empty() ? "" : ", ") + ports[index].name;
        return "'" + std::string(wanted) + "' names " + std::to_string(named.size()) + " ports (" +
               names + "); give the whole name of one";
    }
    const std::string others = namesOf(ports);
    if (others.empty())
        return "no ports";
    if (!wanted.empty())
        return "no port named like '" + std::string(wanted) + "' (there are: " + others + ")";
    // No name was wanted and candidates() found nothing, so each port listed is a loopback or a
    // synthesizer.
    const bool synthesizers = std::any_of(ports.begin(), ports.end(), [](const PortInfo& port) {
        return !port.ownPort && port.synthesizer;
    });
    if (synthesizers)
        return "no port but loopbacks and synthesizers (" + others + "); name one to use it";
    return "no port but a loopback (" + others + "); name it to use it";
}

// Hardware first, then the order of the listing.
std::size_t best(const std::vector<PortInfo>& ports, const std::vector<std::size_t>& among) {
    // `among` must not be empty, or the end iterator would be dereferenced. False sorts before
    // true: with port 0 not physical and port 1 physical, (false, 1) beats (true, 0) and 1 is
    // taken.
    return *std::min_element(among.begin(), among.end(), [&](std::size_t a, std::size_t b) {
        return std::make_tuple(!ports[a].physical, a) < std::make_tuple(!ports[b].physical, b);
    });
}

}  // namespace

std::vector<std::size_t> portsNamed(const std::vector<PortInfo>& ports, std::string_view wanted) {
    const std::string name = lowered(wanted);
    const auto matching = [&](auto test) {
        std::vector<std::size_t> out;
        for (std::size_t i = 0; i < ports.size(); ++i) {
            if (!ports[i].ownPort && anyName(ports[i], test))
                out.push_back(i);
        }
        return out;
    };
    // A whole match ends the search, so a name contained in another can still be chosen: with
    // "UM-ONE" and "UM-ONE 2" listed, "um-one" gives the first alone, while "um" gives both and
    // choosePorts refuses it.
    if (auto whole = matching([&](std::string_view text) { return is(text, name); });
        !whole.empty())
        return whole;
    return matching([&](std::string_view text) { return holds(text, name); });
}

bool isLoopbackName(std::string_view name) {
    const std::string text = lowered(name);
    return text.find("midi through") != std::string::npos ||
           text.find("midi-through") != std::string::npos;
}

std::string namesOf(const std::vector<PortInfo>& ports) {
    std::string out;
    for (const PortInfo& port : ports) {
        if (port.ownPort)
            continue;
        if (!out.empty())
            out += ", ";
        out += port.name;
    }
    return out;
}

PortChoice choosePorts(const std::vector<PortInfo>& inputs, const std::vector<PortInfo>& outputs,
                       std::string_view wantedInput, std::string_view wantedOutput) {
    PortChoice choice;
    std::vector<std::size_t> ins = candidates(inputs, wantedInput);
    std::vector<std::size_t> outs = candidates(outputs, wantedOutput);
    // A name is one port's, or none: never the first of several.
    if (ins.empty() || (!wantedInput.empty() && ins.size() > 1)) {
        choice.inputProblem = problemWith(inputs, wantedInput, ins);
        ins.clear();
    }
    if (outs.empty() || (!wantedOutput.empty() && outs.size() > 1)) {
        choice.outputProblem = problemWith(outputs, wantedOutput, outs);
        outs.clear();
    }

    // An input and an output of one device: a device that answers, rather
    // than a program that only listens. Hardware pairs first.
    std::optional<std::tuple<bool, std::size_t, std::size_t>> pair;
    for (std::size_t in : ins) {
        for (std::size_t out : outs) {
            // An empty device does not say what the port belongs to, so two of them make no pair.
            if (inputs[in].device.empty() || inputs[in].device != outputs[out].device)
                continue;
            // The negation sorts a pair with both ends physical first, then the lower input index,
            // then the lower output: (false, 1, 0) beats (true, 0, 2).
            const auto key =
                std::make_tuple(!(inputs[in].physical && outputs[out].physical), in, out);
            if (!pair || key < *pair)
                pair = key;
        }
    }
    if (pair) {
        choice.input = std::get<1>(*pair);
        choice.output = std::get<2>(*pair);
        return choice;
    }
    // A direction with a problem has no candidates left and is skipped, while the other is still
    // chosen.
    if (!ins.empty())
        choice.input = best(inputs, ins);
    if (!outs.empty())
        choice.output = best(outputs, outs);
    return choice;
}

}  // namespace kelvara::midi
