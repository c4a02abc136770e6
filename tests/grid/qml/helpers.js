.pragma library

// The first item below root (root included) whose objectName is name;
// searches visual children and, for popups and windows, their content.
function findChild(root, name) {
    if (!root)
        return null
    if (root.objectName === name)
        return root
    const lists = []
    if (root.data !== undefined)
        lists.push(root.data)
    else if (root.children !== undefined)
        lists.push(root.children)
    if (root.contentChildren !== undefined && root.contentChildren !== root.children)
        lists.push(root.contentChildren)
    for (let l = 0; l < lists.length; ++l) {
        const kids = lists[l]
        for (let i = 0; i < kids.length; ++i) {
            const found = findChild(kids[i], name)
            if (found)
                return found
        }
    }
    return null
}
