/*
 * Splits wall time into phases by subtracting neighbouring moments, all in seconds since the run's
 * start. One phasesOf does this for a whole run, the other for a single program, less its wire
 * time. A phase that hangs on an optional moment stays empty when that moment is missing.
 */
#include "bench/run_phases.h"

namespace kelvara::bench {

RunPhases phasesOf(const RunRecord& run, const Timeline& timeline, const PortMoments& ports) {
    RunPhases phases;
    phases.wall = run.usage.wallSeconds;
    phases.startUp = timeline.flushStart;
    phases.toFirstClient = ports.firstClient;
    if (ports.firstClient && timeline.flushStart) {
        phases.openingPorts = *timeline.flushStart - *ports.firstClient;
    }
    if (ports.lastConnection && timeline.flushStart) {
        phases.afterLastConnection = *timeline.flushStart - *ports.lastConnection;
    }
    phases.flush = timeline.flushSeconds();
    phases.programs = timeline.loopSeconds();
    for (const ProgramTiming& p : timeline.programs)
        phases.programsWire += wireSeconds(p.wire.total());
    phases.afterLastLine = phases.wall - timeline.lastLine;
    if (ports.lastClientGone) {
        // Closing and exit share a border and add up to afterLastLine: last line at 9.2, client
        // gone at 9.7 and wall 10 give 0.5 and 0.3.
        phases.closing = *ports.lastClientGone - timeline.lastLine;
        phases.exit = phases.wall - *ports.lastClientGone;
    }
    return phases;
}

ProgramPhases phasesOf(const ProgramTiming& program) {
    ProgramPhases phases;
    // The last attempt's: the ones thrown away (retries) are counted apart.
    phases.beyondWire = program.lastAttemptBeyondWire();
    if (program.dumpIn) {
        // Attempts thrown away come first: a start at 4.0 with 0.5 s retried puts the last one at
        // 4.5.
        const double attemptStart = program.start + program.retriedSeconds;
        phases.toDump = *program.dumpIn - attemptStart - wireSeconds(program.wire.untilDump());
        if (program.writing) {
            phases.toPacket = *program.writing - *program.dumpIn - wireSeconds(program.wire.packet);
        }
    }
    if (program.writing && program.saved)
        phases.fileWrite = *program.saved - *program.writing;
    if (program.saved && !program.last)
        phases.toNext = program.end - *program.saved;
    return phases;
}

}  // namespace kelvara::bench
