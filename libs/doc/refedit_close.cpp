#include "doc/refedit_close.hpp"

namespace plandrix::doc {

Document with_reference_edit_closed(const Document& document) {
    Document copy = document;
    if (!copy.refedit) return copy;
    const RefEditState edit = *copy.refedit;
    // Only the temporaries are known to be the edit's own: working-set
    // entries may be objects of the drawing that the user added, and those
    // must survive the save.
    for (Handle temporary : edit.temporaries)
        if (temporary != edit.reference) copy.remove_entity(temporary);
    (void)copy.update_entity(edit.reference,
                             [&](Entity& e) { e.common.visible = edit.reference_visible; });
    copy.refedit.reset();
    return copy;
}

}  // namespace plandrix::doc
