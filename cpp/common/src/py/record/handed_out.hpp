// Records that handed a changeable value to a caller lately, and their way out of the cycle
// collector again.
#pragma once

#include <Python.h>

namespace pavix::record::detail {

// A record joins the collector when it hands a container or a changeable record to a caller
// (see hand_out), which could make a cycle through it. A caller that walks a document reads
// every unit's inline codes and lets go of them at once: the record is then the only holder
// of what it handed out, and holds nothing that can take part in a cycle again. As the
// interpreter lets a dict of plain values out at a collection, the engine looks at such a
// record again a few hand-outs later and lets it out, with what it holds, when that is so.
//
// The rule that keeps this sound: what leaves with the record is held by its holder alone
// (one reference) and is either a container of the record's fields or a record; a container
// never leaves from inside a container. Every way to what left then passes the engine (a
// getter, a setter, the traversal gc.get_referents runs, a comparison), which puts the record
// and its containers back first (see record/cycle_collector.hpp). A caller that keeps a value
// it read, or stores in a container anything that could hold a cycle (a list, a dict, its own
// object), keeps the record in the collector.

// `self`, a record of this copy of the engine, has just handed out a changeable value.
void note_handed_out(PyObject* self);

// `self` is being freed: it is no longer looked at.
void forget_handed_out(PyObject* self);

}  // namespace pavix::record::detail
