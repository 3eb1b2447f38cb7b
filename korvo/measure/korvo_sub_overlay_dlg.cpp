#include "korvo/measure/korvo_sub_overlay_dlg.h"

OverlayManagerLayout KorvoSubOverlayLayout(int templateId, const std::string& title) {
    using Ids = KorvoSubOverlayIds;
    OverlayManagerLayout l;
    l.templateId = templateId;
    l.title = title;
    l.columnTitle = "File";
    l.list = Ids::kList;
    l.add = Ids::kAdd;
    l.replace = Ids::kReplace;
    l.deleteSelection = Ids::kDeleteSelection;
    l.deleteAll = Ids::kDeleteAll;
    l.color = Ids::kColor;
    l.checkAll = Ids::kCheckAll;
    l.cursorAddsInMenu = false;
    // A row added later writes its colour cell in the complement of the colour.
    l.complementAddedRowText = true;
    return l;
}
