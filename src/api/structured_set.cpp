/*
 * Puts the parts of a structured-append set in order and checks the joined message.
 * structuredAppendOrder comes first; its caller joins the parts in that order and hands the result
 * to checkStructuredAppendParity. Each broken rule ends in a Decode error.
 */
#include "api/structured_set.h"

#include "encoder/message_split.h"
#include "glyphor/error.h"

namespace glyphor {
namespace {

std::string setOf(const StructuredAppendHeader& sa) {
    return std::to_string(sa.total) + " symbols, parity " + std::to_string(sa.parity);
}

[[noreturn]] void fail(const std::string& message) {
    throw Error(ErrorKind::Decode, message);
}

}  // namespace

std::vector<std::size_t> structuredAppendOrder(const std::vector<SymbolReading>& parts,
                                               const std::vector<std::string>& names) {
    if (parts.empty()) {
        fail("no part of a structured-append set given");
    }
    // Every part is checked before the first one's total is used to size the order.
    for (std::size_t k = 0; k < parts.size(); ++k) {
        if (!parts[k].content.structuredAppend.present()) {
            fail(names[k] + ": the symbol is not part of a structured-append set");
        }
    }
    const StructuredAppendHeader& first = parts[0].content.structuredAppend;
    // One slot for each position. parts.size() marks an empty slot, as it can never be a part's
    // index.
    std::vector<std::size_t> order(static_cast<std::size_t>(first.total), parts.size());
    for (std::size_t k = 0; k < parts.size(); ++k) {
        const StructuredAppendHeader& sa = parts[k].content.structuredAppend;
        if (sa.total != first.total || sa.parity != first.parity) {
            fail(names[k] + ": part of another set (" + setOf(sa) + ") than " + names[0] + " (" +
                 setOf(first) + ")");
        }
        // Positions count from 0 but are shown from 1. This test also keeps the index below inside
        // order, whose size is the same total.
        if (sa.position >= sa.total) {
            fail(names[k] + ": part " + std::to_string(sa.position + 1) + " of a set of only " +
                 std::to_string(sa.total));
        }
        std::size_t& slot = order[static_cast<std::size_t>(sa.position)];
        // A filled slot still holds the earlier part's index, so both names can be given.
        if (slot != parts.size()) {
            fail(names[slot] + " and " + names[k] + " are both part " +
                 std::to_string(sa.position + 1) + " of " + std::to_string(sa.total));
        }
        slot = k;
    }
    std::string missing;
    // For parts at positions 0 and 2 of 4, the message lists "2, 4".
    for (std::size_t p = 0; p < order.size(); ++p) {
        if (order[p] == parts.size()) {
            missing += (missing.empty() ? "" : ", ") + std::to_string(p + 1);
        }
    }
    if (!missing.empty()) {
        fail("parts missing from the set of " + std::to_string(first.total) + ": " + missing);
    }
    return order;
}

// The joined reading has to carry the set's header as well as the whole text, since parity covers
// the full message.
void checkStructuredAppendParity(const SymbolReading& joined) {
    const int expected = joined.content.structuredAppend.parity;
    const int parity = messageParity(joined.text);
    if (parity != expected) {
        fail("the joined message has parity " + std::to_string(parity) + ", not the set's " +
             std::to_string(expected));
    }
}

}  // namespace glyphor
