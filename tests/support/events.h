#pragma once

// Records the events a widget raises, for tests that check what reached a callback.

#include <vector>

#include "toolkit/event.h"

struct EventLog {
    uintptr_t record(vexa::Event event) {
        events.push_back(event);
        return 0;
    }
    vexa::Callback slot() { return core::make_callback(&EventLog::record, this); }
    // The params of the events recorded so far, in order.
    std::vector<uint32_t> params() const {
        std::vector<uint32_t> out;
        for (const vexa::Event& event : events) out.push_back(event.param);
        return out;
    }
    std::vector<vexa::Event> events;
};
