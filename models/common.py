"""What every model script shares: an empty scene, materials with painted textures, shapes with
their modifiers applied and their UVs unwrapped, and the glTF export.

Conventions, so that every model drops into the game the same way:
- Metres. Blender's Z is up; a model's front faces Blender's -Y, which the exporter turns into
  glTF's +Z, the game's forward.
- The origin is where the model stands: the feet of a character, the middle of a prop's base,
  the grip of a hand-held thing.
- Objects and nodes the game looks up by name (firing points, muzzles, shell ports) are empties
  named as the game expects.
- Textures are painted here with numpy, so every pixel is reproducible from the script.

Run through scripts/models.sh, never by hand: blender --background --factory-startup --python
models/NAME.py -- content/models/NAME.glb
"""
import math
import sys

import bpy
import bmesh
import numpy as np


def output_path():
    argv = sys.argv
    if "--" not in argv or len(argv) <= argv.index("--") + 1:
        raise SystemExit("usage: blender --background --python MODEL.py -- OUTPUT.glb")
    return argv[argv.index("--") + 1]


def reset():
    bpy.ops.wm.read_factory_settings(use_empty=True)
    # Same noise for every run of the same script.
    np.random.seed(1)


# --- textures and materials ---------------------------------------------------------------

def painted_image(name, size, paint):
    """An image of size x size painted by paint(u, v) -> (r, g, b) arrays, u and v in [0, 1]
    from the bottom-left, as numpy grids."""
    v, u = np.mgrid[0:size, 0:size].astype(np.float32) / (size - 1)
    r, g, b = paint(u, v)
    rgba = np.stack([np.clip(r, 0, 1), np.clip(g, 0, 1), np.clip(b, 0, 1), np.ones_like(r)], axis=-1)
    image = bpy.data.images.new(name, size, size, alpha=False)
    image.pixels.foreach_set(rgba.astype(np.float32).ravel())
    image.pack()
    return image


def value_noise(u, v, cells, seed=0):
    """Smooth noise in [0, 1] over `cells` cells a side, tiling."""
    rng = np.random.RandomState(seed)
    grid = rng.rand(cells + 1, cells + 1)
    grid[-1, :] = grid[0, :]
    grid[:, -1] = grid[:, 0]
    x, y = u * cells, v * cells
    x0, y0 = np.floor(x).astype(int) % cells, np.floor(y).astype(int) % cells
    fx, fy = x - np.floor(x), y - np.floor(y)
    fx, fy = fx * fx * (3 - 2 * fx), fy * fy * (3 - 2 * fy)
    a, b = grid[y0, x0], grid[y0, x0 + 1]
    c, d = grid[y0 + 1, x0], grid[y0 + 1, x0 + 1]
    return (a * (1 - fx) + b * fx) * (1 - fy) + (c * (1 - fx) + d * fx) * fy


def fractal_noise(u, v, cells=4, octaves=4, seed=0):
    total, weight, amplitude = 0.0, 0.0, 1.0
    for k in range(octaves):
        total = total + amplitude * value_noise(u, v, cells * 2 ** k, seed + k)
        weight += amplitude
        amplitude *= 0.5
    return total / weight


def material(name, color, roughness=0.7, metallic=0.0, image=None):
    """A principled material: base colour (r, g, b), roughness and metalness, and an optional
    painted image as its base colour (multiplied by `color`)."""
    m = bpy.data.materials.new(name)
    m.use_nodes = True
    bsdf = m.node_tree.nodes["Principled BSDF"]
    bsdf.inputs["Base Color"].default_value = (*color, 1.0)
    bsdf.inputs["Roughness"].default_value = roughness
    bsdf.inputs["Metallic"].default_value = metallic
    if image is not None:
        tex = m.node_tree.nodes.new("ShaderNodeTexImage")
        tex.image = image
        m.node_tree.links.new(tex.outputs["Color"], bsdf.inputs["Base Color"])
    return m


# --- shapes ---------------------------------------------------------------------------------

def _finish(obj, mat, bevel=0.0, segments=2, subdivide=0, mirror_x=False):
    if mat is not None:
        obj.data.materials.append(mat)
    if mirror_x:
        mod = obj.modifiers.new("Mirror", "MIRROR")
        mod.use_axis[0] = True
        mod.use_clip = True
    if bevel > 0:
        mod = obj.modifiers.new("Bevel", "BEVEL")
        mod.width = bevel
        mod.segments = segments
        mod.limit_method = "ANGLE"
    if subdivide > 0:
        mod = obj.modifiers.new("Subdivision", "SUBSURF")
        mod.levels = subdivide
        mod.render_levels = subdivide
    return obj


def box(name, size, location=(0, 0, 0), mat=None, bevel=0.0, rotation=(0, 0, 0), **kw):
    bpy.ops.mesh.primitive_cube_add(size=1, location=location, rotation=rotation)
    obj = bpy.context.active_object
    obj.name = name
    obj.scale = size
    bpy.ops.object.transform_apply(scale=True)
    return _finish(obj, mat, bevel=bevel, **kw)


def cylinder(name, radius, depth, location=(0, 0, 0), mat=None, vertices=24, rotation=(0, 0, 0), bevel=0.0, **kw):
    bpy.ops.mesh.primitive_cylinder_add(radius=radius, depth=depth, vertices=vertices, location=location, rotation=rotation)
    obj = bpy.context.active_object
    obj.name = name
    return _finish(obj, mat, bevel=bevel, **kw)


def sphere(name, radius, location=(0, 0, 0), mat=None, segments=16, rings=8, scale=(1, 1, 1), **kw):
    bpy.ops.mesh.primitive_uv_sphere_add(radius=radius, segments=segments, ring_count=rings, location=location)
    obj = bpy.context.active_object
    obj.name = name
    obj.scale = scale
    bpy.ops.object.transform_apply(scale=True)
    return _finish(obj, mat, **kw)


def empty(name, location=(0, 0, 0), parent=None):
    """A named point the game finds (a muzzle, a shell port)."""
    obj = bpy.data.objects.new(name, None)
    obj.location = location
    bpy.context.scene.collection.objects.link(obj)
    if parent is not None:
        obj.parent = parent
    return obj


def smooth(obj, angle=40):
    obj.data.use_auto_smooth = True
    obj.data.auto_smooth_angle = math.radians(angle)
    for p in obj.data.polygons:
        p.use_smooth = True


def unwrap(obj, island_margin=0.02):
    """Modifiers applied, then UVs from a smart projection, so painted textures land."""
    bpy.ops.object.select_all(action="DESELECT")
    obj.select_set(True)
    bpy.context.view_layer.objects.active = obj
    for mod in list(obj.modifiers):
        if mod.type != "ARMATURE":
            bpy.ops.object.modifier_apply(modifier=mod.name)
    bpy.ops.object.mode_set(mode="EDIT")
    bpy.ops.mesh.select_all(action="SELECT")
    bpy.ops.uv.smart_project(island_margin=island_margin)
    bpy.ops.object.mode_set(mode="OBJECT")


def join(name, objects):
    """One mesh object of several (one draw call per material)."""
    bpy.ops.object.select_all(action="DESELECT")
    for o in objects:
        o.select_set(True)
    bpy.context.view_layer.objects.active = objects[0]
    bpy.ops.object.join()
    obj = bpy.context.active_object
    obj.name = name
    obj.data.name = name
    return obj


# --- export ---------------------------------------------------------------------------------

def write_gltf(path, **options):
    """The glTF binary every model is written as (y up, modifiers applied, UVs, normals and
    materials with their pictures inside); `options` add to or change the exporter's settings."""
    settings = dict(
        filepath=path,
        export_format="GLB",
        export_yup=True,
        export_apply=True,
        export_texcoords=True,
        export_normals=True,
        export_materials="EXPORT",
        export_animations=False,
        export_skins=True,
        export_extras=False,
    )
    settings.update(options)
    bpy.ops.export_scene.gltf(**settings)
    print(f"model: wrote {path}")


def export(path=None, animations=False):
    path = path or output_path()
    for obj in bpy.context.scene.objects:
        if obj.type == "MESH":
            unwrap(obj) if not obj.data.uv_layers else None
    write_gltf(path, export_animations=animations)
