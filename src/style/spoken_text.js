.pragma library

// What a control drawn from labels of its own is called: the visible texts at or below `item`, in their order,
// joined by a comma; pictograms are left out. A binding that calls it follows those texts.
function of(item) {
    const parts = []
    const walk = (node) => {
        if (!node || !node.visible)
            return
        if (typeof node.text === "string" && node.text.length > 0 && node.font !== undefined
                && !node.font.family.startsWith("Material Icons"))
            parts.push(node.text)
        for (let i = 0; i < node.children.length; ++i)
            walk(node.children[i])
    }
    walk(item)
    return parts.join("، ")
}
