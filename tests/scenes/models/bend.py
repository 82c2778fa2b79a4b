"""A test fixture: a 2 m bar standing on the origin, skinned to two bones ("Lower", "Upper"),
with one clip ("bend", 1 s) that turns "Upper" 90 degrees about Blender's X, and a marker empty
"Tip" on the bar's right-hand side (Blender -X: the bar faces -Y). Rebuild with
blender --background --factory-startup --python tests/scenes/models/bend.py -- tests/scenes/models/content/models/bend.glb
"""
import math
import sys

import bpy

out = sys.argv[sys.argv.index("--") + 1]
bpy.ops.wm.read_factory_settings(use_empty=True)

bpy.ops.mesh.primitive_cube_add(size=1, location=(0, 0, 1))
bar = bpy.context.active_object
bar.name = "Bar"
bar.scale = (0.2, 0.2, 2)
bpy.ops.object.transform_apply(scale=True)
bpy.ops.object.mode_set(mode="EDIT")
bpy.ops.mesh.subdivide(number_cuts=3)
bpy.ops.object.mode_set(mode="OBJECT")
mat = bpy.data.materials.new("Red")
mat.use_nodes = True
mat.node_tree.nodes["Principled BSDF"].inputs["Base Color"].default_value = (0.8, 0.1, 0.1, 1)
mat.node_tree.nodes["Principled BSDF"].inputs["Roughness"].default_value = 0.25
mat.node_tree.nodes["Principled BSDF"].inputs["Metallic"].default_value = 1.0
bar.data.materials.append(mat)

bpy.ops.object.armature_add(location=(0, 0, 0))
rig = bpy.context.active_object
rig.name = "Rig"
bpy.ops.object.mode_set(mode="EDIT")
lower = rig.data.edit_bones[0]
lower.name = "Lower"
lower.head, lower.tail = (0, 0, 0), (0, 0, 1)
upper = rig.data.edit_bones.new("Upper")
upper.head, upper.tail = (0, 0, 1), (0, 0, 2)
upper.parent = lower
bpy.ops.object.mode_set(mode="OBJECT")

bpy.ops.object.select_all(action="DESELECT")
bar.select_set(True)
rig.select_set(True)
bpy.context.view_layer.objects.active = rig
bpy.ops.object.parent_set(type="ARMATURE_AUTO")

tip = bpy.data.objects.new("Tip", None)
tip.location = (-0.1, 0, 2)
bpy.context.scene.collection.objects.link(tip)

rig.animation_data_create()
action = bpy.data.actions.new("bend")
rig.animation_data.action = action
pose = rig.pose.bones["Upper"]
pose.rotation_mode = "XYZ"
bpy.context.scene.frame_start, bpy.context.scene.frame_end = 1, 25
for frame, angle in ((1, 0), (25, 90)):
    pose.rotation_euler = (math.radians(angle), 0, 0)
    pose.keyframe_insert("rotation_euler", frame=frame)

bpy.ops.export_scene.gltf(filepath=out, export_format="GLB", export_yup=True, export_animations=True, export_skins=True)
