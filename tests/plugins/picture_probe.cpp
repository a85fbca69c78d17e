// PictureProbe.rvl: a plug-in for whole runs of the graphics plug-in. It
// draws through the graphics service only, as the novel and layout plug-ins
// will: class 100 "SCENE", a frame task (priority 50) that draws, in every
// draw pass, its pictures as sprites and its boxes with the device (in the
// frame's pixel space, colour only).
//   1 Picture(name, x, y): loads Img\<name>; its index, or -1
//   2 Box(x, y, width, height, colour): a box; its index
//   3 Move(index, x, y): moves a picture
//   4 HasDevice: 1 when the graphics service has a device, else 0
#include <cstdint>
#include <vector>

#include "contract/exports.h"
#include "contract/graphics_service.h"
#include "contract/host_services.h"
#include "contract/tables.h"

namespace {

rv::HostServices* host = nullptr;

rv::GraphicsService* Graphics() {
    return host ? static_cast<rv::GraphicsService*>(host->CallPluginExport("Pixmoor.rvl", 100)) : nullptr;
}

class Scene final : public rv::ScriptObject {
public:
    void ReleaseResources() override {
        for (Picture& p : pictures_) p.image->ReleaseImage();
        pictures_.clear();
    }
    void Draw() override {
        rv::GraphicsService* graphics = Graphics();
        if (!graphics || !graphics->GetDevice()) return;
        for (const Picture& p : pictures_)
            p.image->DrawSprite({p.x, p.y, 0}, {1, 1, 1}, {0, 0, 0}, nullptr, 0, 0xFFFFFFFFu);
        if (boxes_.empty()) return;
        // Sprites queued so far go first, then the boxes, as the novel draws its box.
        graphics->FlushSprite();
        rv::GraphicsDevice* device = graphics->GetDevice();
        device->SetVertexFormat(rv::kFvfXyz | rv::kFvfDiffuse);
        for (const Box& b : boxes_) {
            struct Vertex {
                float x, y, z;
                uint32_t colour;
            };
            const Vertex quad[4] = {{b.x, b.y + b.h, 0, b.colour}, {b.x, b.y, 0, b.colour},
                                    {b.x + b.w, b.y, 0, b.colour}, {b.x + b.w, b.y + b.h, 0, b.colour}};
            device->DrawPrimitiveUP(rv::PrimitiveType::TriangleFan, 2, quad, sizeof(Vertex));
        }
        device->SetVertexFormat(rv::kFvfXyz | rv::kFvfDiffuse | rv::kFvfTex1);
    }
    rv::Value* CallMethod(rv::Value* result, int32_t method, rv::ArgumentList* args) override {
        *result = rv::Value::Integer(0);
        switch (method) {
            case 1: {
                rv::GraphicsService* graphics = Graphics();
                rv::Value name = rv::Argument(args, 0), x = rv::Argument(args, 1), y = rv::Argument(args, 2);
                rv::ImageObject* image = graphics ? graphics->LoadImage(name.ToText()) : nullptr;
                if (!image) {
                    *result = rv::Value::Integer(-1);
                    break;
                }
                pictures_.push_back({image, x.ToFloat(), y.ToFloat()});
                *result = rv::Value::Integer(int32_t(pictures_.size()) - 1);
                break;
            }
            case 2: {
                rv::Value x = rv::Argument(args, 0), y = rv::Argument(args, 1), w = rv::Argument(args, 2), h = rv::Argument(args, 3), c = rv::Argument(args, 4);
                boxes_.push_back({x.ToFloat(), y.ToFloat(), w.ToFloat(), h.ToFloat(), uint32_t(c.ToInteger())});
                *result = rv::Value::Integer(int32_t(boxes_.size()) - 1);
                break;
            }
            case 3: {
                rv::Value i = rv::Argument(args, 0), x = rv::Argument(args, 1), y = rv::Argument(args, 2);
                const int32_t index = i.ToInteger();
                if (index >= 0 && index < int32_t(pictures_.size())) {
                    pictures_[std::size_t(index)].x = x.ToFloat();
                    pictures_[std::size_t(index)].y = y.ToFloat();
                }
                break;
            }
            case 4: {
                rv::GraphicsService* graphics = Graphics();
                *result = rv::Value::Integer(graphics && graphics->GetDevice() ? 1 : 0);
                break;
            }
            default: break;
        }
        return result;
    }

private:
    struct Picture {
        rv::ImageObject* image;
        float x, y;
    };
    struct Box {
        float x, y, w, h;
        uint32_t colour;
    };
    std::vector<Picture> pictures_;
    std::vector<Box> boxes_;
};

const rv::ClassRecord kClasses[] = {{"SCENE", 100}, {nullptr, 0}};
const rv::MethodRecord kMethods[] = {
    {"Picture", 1}, {"Box", 2}, {"Move", 3}, {"HasDevice", 4}, {nullptr, 0},
};

}  // namespace

RVL_EXPORT(void, 1)(rv::HostServices* h) { host = h; }
RVL_EXPORT(const rv::NameIdRecord*, 2)() { return kClasses; }
RVL_EXPORT(const rv::NameIdRecord*, 3)() { return kMethods; }
RVL_EXPORT(rv::ScriptObject*, 4)(int32_t classId, rv::ArgumentList*) {
    if (classId != 100 || !host) return nullptr;
    try {
        return host->AddFrameTask(new Scene(), 50);
    } catch (...) {
        return nullptr;
    }
}
