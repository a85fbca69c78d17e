#include "layout/object_values.h"

#include "layout/messages.h"
#include "platform/message.h"

namespace rv::layout {

namespace {

void ReplacePicture(LayoutObject& image, const LayoutServices& services, Value value) {
    const char* name = value.ToText();
    if (!*name) {
        ReleaseObject(image);
        return;
    }
    // The cell size of the picture it had; without one (its load failed or a
    // script removed it) the object's own area, and failing that the whole
    // new picture.
    int32_t cellWidth = image.width, cellHeight = image.height;
    if (image.picture) {
        cellWidth = image.picture->GetCellWidth();
        cellHeight = image.picture->GetCellHeight();
    }
    ReleaseObject(image);
    GraphicsService* graphics = services.graphics;
    if (graphics) {
        image.picture = cellWidth > 0 && cellHeight > 0 ? graphics->LoadImageCells(name, cellWidth, cellHeight)
                                                        : graphics->LoadImage(name);
    }
    if (!image.picture) platform::ShowMessageCp932(name, message::kCaption);
}

}  // namespace

Value GetObjectValue(PageTable& table, int32_t id, int32_t index, int32_t flag) {
    LayoutPage* page = table.Find(id);
    if (!page || index >= kObjectsPerPage) return Value::Integer(0);
    const LayoutObject& object = page->objects[std::size_t(index < 0 ? 0 : index)];
    if (object.kind == ObjectKind::kTList) {
        if (flag != 0) return Value::Integer(0);
        const bool onItem = object.hover >= 0 && std::size_t(object.hover) < object.items.size();
        return Value::Integer(onItem ? object.hover : -1);
    }
    // Pictures and effects that no script gave a value, and records no line
    // filled, answer 0.
    return object.hasValue ? object.value : Value::Integer(0);
}

void SetObjectValue(PageTable& table, const LayoutServices& services, int32_t id, int32_t index, const Value& value,
                    int32_t flag) {
    LayoutObject* object = table.InUse(id, index);
    if (!object) return;
    switch (object->kind) {
        case ObjectKind::kImage: ReplacePicture(*object, services, value); break;
        case ObjectKind::kTList: {
            if (flag != 0) break;
            Value text = value;
            if (*text.ToText()) object->items.push_back(value);
            else object->items.clear();
            break;
        }
        default:
            object->value = value;
            object->hasValue = true;
            break;
    }
}

}  // namespace rv::layout
