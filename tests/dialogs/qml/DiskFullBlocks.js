.pragma library
.import "../../controls/qml/helpers.js" as Helpers

// The row blocks of the disk-full dialog's body column, in order, as
// { caption, file }; file is null where the file line is hidden.
function blocks(column) {
    const out = []
    for (let i = 0; i < column.children.length; ++i) {
        const block = column.children[i]
        if (!block.objectName.startsWith("diskFullRow"))
            continue
        const file = Helpers.findChild(block, "diskFullRowFile")
        out.push({ caption: Helpers.findChild(block, "diskFullRowCaption").text,
                   file: file.visible ? file.text : null })
    }
    return out
}
