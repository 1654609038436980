// Shared body of the log reader fuzz targets: read the bytes as a log file of
// one format, then write what was read in every format.
#pragma once

#include "trace/CTraceLog.h"
#include "trace/LogFormats.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>

// Reads records with the reader that makeReader builds over the input stream, then replays them
// through each writer; it returns 0 for every input.
inline int fuzzLogReader(const std::uint8_t* data, std::size_t size,
                         std::unique_ptr<kivplus::LogReader> (*makeReader)(std::FILE*))
{
    // An empty input is skipped before fmemopen, which may refuse a zero size.
    if (size == 0)
        return 0;
    std::FILE* in = fmemopen(const_cast<std::uint8_t*>(data), size, "rb");
    if (!in)
        return 0;
    kivplus::CTraceLog log;
    log.allocate(256, true);
    const auto reader = makeReader(in);
    kivplus::CTraceData record{};
    kivplus::sLogExtraInfo extra{};
    // Reading stops at the log's capacity as well as at the reader's end, so a long input cannot
    // grow the log past it.
    while (log.count() < log.capacity() && reader->next(record, extra)) {
        log.appendRead(record, extra);
        // Both are reset so that a record the reader fills only partly carries nothing over from
        // the previous one.
        record = {};
        extra = {};
    }
    reader->storeInto(log);
    std::fclose(in);

    // Static, so it is opened once per process and shared by every input; the writers' output is
    // discarded.
    static std::FILE* sink = std::fopen("/dev/null", "wb");
    if (sink) {
        for (const auto makeWriter : {&kivplus::makeKlWriter, &kivplus::makeAscWriter, &kivplus::makeCsvWriter,
                                      &kivplus::makeBlfWriter, &kivplus::makeCandumpWriter, &kivplus::makeTrcWriter}) {
            const auto writer = makeWriter(sink);
            writer->prepareLog(log);
            writer->begin(log.header(), log.headerFormat());
            for (int i = 0; i < log.count(); ++i)
                writer->write(log.recordAt(i), log.extraAt(i));
            writer->finish();
        }
    }
    return 0;
}
