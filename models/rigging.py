"""What the character scripts (soldier, first-person arms) share beyond common.py: lofted meshes
from rings of points, parts fitted into cells of a texture atlas, several paints in one picture
so a mesh draws with one material, a skeleton from a bone table, skin weights scripted from the
distance to each bone, a pose solver (two-bone IK for the limbs, FK for the rest) whose poses are
keyed on every frame, and the export with one glTF animation per action.

Everything is built from numbers, so a script's output depends only on those numbers.
"""
import math

import bpy
import numpy as np
from mathutils import Matrix, Vector

import common as c

# The soldier keys at 30 frames a second; the first-person arms, seen up close, at 60.
FPS = 30


# --- meshes ---------------------------------------------------------------------------------

def mesh_object(name, verts, faces, mat=None, smooth=True):
    me = bpy.data.meshes.new(name)
    me.from_pydata([tuple(v) for v in verts], [], [tuple(f) for f in faces])
    me.validate()
    me.update()
    obj = bpy.data.objects.new(name, me)
    bpy.context.scene.collection.objects.link(obj)
    if mat is not None:
        me.materials.append(mat)
    for p in me.polygons:
        p.use_smooth = smooth
    bpy.context.view_layer.objects.active = obj
    return obj


def loft(name, rings, mat=None, closed=True, cap_start=False, cap_end=False, smooth=True, centres=None):
    """A surface through rings of equally many points. Rings run counter-clockwise seen from
    where the loft goes, so faces point out. closed=False leaves the ring open (a half ring for a
    mirrored body: its ends lie on x=0). Caps fan from the ring's middle (or `centres`)."""
    n = len(rings[0])
    verts = [Vector(p) for ring in rings for p in ring]
    faces = []
    segs = n if closed else n - 1
    for k in range(len(rings) - 1):
        for i in range(segs):
            j = (i + 1) % n
            faces.append((k * n + i, k * n + j, (k + 1) * n + j, (k + 1) * n + i))
    for end, k, flip in ((cap_start, 0, True), (cap_end, len(rings) - 1, False)):
        if not end:
            continue
        ring = rings[k]
        if centres is not None and centres[k] is not None:
            mid = Vector(centres[k])
        else:
            mid = sum((Vector(p) for p in ring), Vector()) / n
            if not closed:
                mid.x = 0.0
        verts.append(mid)
        m = len(verts) - 1
        for i in range(segs):
            j = (i + 1) % n
            a, b = k * n + i, k * n + j
            faces.append((m, b, a) if flip else (m, a, b))
    return mesh_object(name, verts, faces, mat, smooth)


def superellipse(theta, e):
    """cos and sin bent toward a rounded square as e grows past 2."""
    cs, sn = math.cos(theta), math.sin(theta)
    p = 2.0 / e
    return math.copysign(abs(cs) ** p, cs), math.copysign(abs(sn) ** p, sn)


def body_ring(z, wx, front, back, cy=0.0, e=2.0, n=9, half=True, cx=0.0, bulge=None):
    """A horizontal ring round the body at height z: half-width wx, depth `front` towards -Y and
    `back` towards +Y, from the front middle (x=0) round by +X to the back middle; half=False
    goes all the way round. bulge(theta) adds to the radius (theta 0 at the front)."""
    pts = []
    count = n if half else n
    for i in range(count):
        th = math.pi * i / (n - 1) if half else 2 * math.pi * i / n
        cs, sn = superellipse(th, e)
        r = 1.0 + (bulge(th) if bulge else 0.0)
        x = cx + wx * sn * r
        y = cy - (front if cs > 0 else back) * cs * r
        if half and i in (0, n - 1):
            x = 0.0
        pts.append((x, y, z))
    return pts


def tube_rings(path, radii, n=10, up=(0, 0, 1), e=2.0, twist=0.0):
    """Rings round a path of points: radii[k] = (ra, rb) across the path, rb towards `up`.
    The rings turn counter-clockwise round the direction of travel."""
    path = [Vector(p) for p in path]
    up = Vector(up)
    rings = []
    for k, p in enumerate(path):
        a = path[max(k - 1, 0)]
        b = path[min(k + 1, len(path) - 1)]
        t = (b - a).normalized()
        v = (up - up.dot(t) * t).normalized()
        u = v.cross(t)
        ra, rb = radii[k]
        ring = []
        for i in range(n):
            th = 2 * math.pi * i / n + twist
            cs, sn = superellipse(th, e)
            ring.append(p + u * (ra * cs) + v * (rb * sn))
        rings.append(ring)
    return rings


def tube(name, path, radii, mat=None, n=10, up=(0, 0, 1), e=2.0, cap_start=False, cap_end=False, smooth=True):
    return loft(name, tube_rings(path, radii, n, up, e), mat, cap_start=cap_start, cap_end=cap_end, smooth=smooth,
                centres=[path[0]] + [None] * (len(path) - 2) + [path[-1]])


def block(name, lo, hi, mat=None, bevel=0.0, matrix=None):
    """A box between two corners, optionally bevelled (one segment) and moved by `matrix`."""
    (x0, y0, z0), (x1, y1, z1) = lo, hi
    verts = [(x0, y0, z0), (x1, y0, z0), (x1, y1, z0), (x0, y1, z0),
             (x0, y0, z1), (x1, y0, z1), (x1, y1, z1), (x0, y1, z1)]
    faces = [(0, 3, 2, 1), (4, 5, 6, 7), (0, 1, 5, 4), (1, 2, 6, 5), (2, 3, 7, 6), (3, 0, 4, 7)]
    if matrix is not None:
        verts = [tuple(matrix @ Vector(v)) for v in verts]
    obj = mesh_object(name, verts, faces, mat, smooth=False)
    if bevel > 0:
        m = obj.modifiers.new("Bevel", "BEVEL")
        m.width = bevel
        m.segments = 1
    return obj


def extrude(name, profile, x0, x1, mat=None, bevel=0.0, matrix=None):
    """A prism: a side outline in (y, z), counter-clockwise seen from +X, between x0 and x1."""
    n = len(profile)
    verts = [(x0, y, z) for y, z in profile] + [(x1, y, z) for y, z in profile]
    faces = [tuple(range(n - 1, -1, -1)), tuple(range(n, 2 * n))]
    for i in range(n):
        j = (i + 1) % n
        faces.append((i, j, n + j, n + i))
    if matrix is not None:
        verts = [tuple(matrix @ Vector(v)) for v in verts]
    obj = mesh_object(name, verts, faces, mat, smooth=False)
    if bevel > 0:
        m = obj.modifiers.new("Bevel", "BEVEL")
        m.width = bevel
        m.segments = 1
        m.limit_method = "ANGLE"
    return obj


def mirror(obj):
    """The other half across x=0; the seam on x=0 is welded."""
    m = obj.modifiers.new("Mirror", "MIRROR")
    m.use_axis[0] = True
    m.use_clip = True
    m.use_mirror_merge = True
    m.merge_threshold = 0.0005
    # Mirror first, so a bevel or subdivision after it runs over the welded whole.
    bpy.context.view_layer.objects.active = obj
    while obj.modifiers[0].name != m.name:
        bpy.ops.object.modifier_move_up(modifier=m.name)
    return obj


def subdivide(obj, levels=1):
    m = obj.modifiers.new("Subdivision", "SUBSURF")
    m.levels = levels
    m.render_levels = levels
    return obj


def apply_modifiers(obj):
    bpy.ops.object.select_all(action="DESELECT")
    obj.select_set(True)
    bpy.context.view_layer.objects.active = obj
    for mod in list(obj.modifiers):
        bpy.ops.object.modifier_apply(modifier=mod.name)


def fit_uvs(obj, cell, inset=0.004, unwrap=True):
    """Unwrap (modifiers applied first) and squeeze the islands into one cell (u0, v0, u1, v1) of
    an atlas, so one material's picture can hold several paints."""
    if unwrap:
        c.unwrap(obj, island_margin=0.03)
    u0, v0, u1, v1 = cell
    data = obj.data.uv_layers.active.data
    uv = np.zeros(len(data) * 2, dtype=np.float32)
    data.foreach_get("uv", uv)
    uv = uv.reshape(-1, 2)
    uv[:, 0] = u0 + inset + uv[:, 0] * (u1 - u0 - 2 * inset)
    uv[:, 1] = v0 + inset + uv[:, 1] * (v1 - v0 - 2 * inset)
    data.foreach_set("uv", uv.ravel())
    return obj


def atlas_image(name, width, height, regions, fill=(0.5, 0.5, 0.5)):
    """One picture holding several paints side by side, so a mesh needs one material. regions:
    (x, y, size, paint) in pixels from the bottom-left; each square is painted exactly as
    common.painted_image(name, size, paint) would paint it alone. The rest is `fill`."""
    rgba = np.ones((height, width, 4), dtype=np.float32)
    rgba[..., :3] = fill
    for x, y, size, paint in regions:
        v, u = np.mgrid[0:size, 0:size].astype(np.float32) / (size - 1)
        red, green, blue = paint(u, v)
        rgba[y:y + size, x:x + size, :3] = np.clip(np.stack([red, green, blue], axis=-1), 0, 1)
    image = bpy.data.images.new(name, width, height, alpha=False)
    image.pixels.foreach_set(rgba.ravel())
    image.pack()
    return image


def atlas_cell(width, height, x, y, size, pad=0):
    """The UV rectangle (u0, v0, u1, v1) of a painted square of an atlas_image. With pad 0 a UV
    lands on the same texel of the square as it did on the picture alone (the islands' own
    margins keep filtering off the neighbours); pad pulls the rectangle in by pixels."""
    return ((x + pad) / width, (y + pad) / height, (x + size - pad) / width, (y + size - pad) / height)


def merge_materials(obj, cells, mat):
    """Every face onto the one material `mat`: the UVs of the faces that used the material
    named k move from [0, 1] into cells[k], the square of the atlas that holds k's paint."""
    me = obj.data
    mats = np.zeros(len(me.polygons), dtype=np.int32)
    me.polygons.foreach_get("material_index", mats)
    counts = np.zeros(len(me.polygons), dtype=np.int32)
    me.polygons.foreach_get("loop_total", counts)
    # Faces' loops are stored in face order, so each loop's material repeats its face's.
    loop_mats = np.repeat(mats, counts)
    data = me.uv_layers.active.data
    uv = np.zeros(len(data) * 2, dtype=np.float32)
    data.foreach_get("uv", uv)
    uv = uv.reshape(-1, 2)
    # Outside [0, 1] a face would pick up a neighbour's paint.
    assert uv.min() > -1e-4 and uv.max() < 1 + 1e-4, (obj.name, uv.min(), uv.max())
    out = uv.copy()
    for k, m in enumerate(me.materials):
        u0, v0, u1, v1 = cells[m.name]
        sel = loop_mats == k
        out[sel, 0] = u0 + uv[sel, 0] * (u1 - u0)
        out[sel, 1] = v0 + uv[sel, 1] * (v1 - v0)
    data.foreach_set("uv", out.ravel())
    me.materials.clear()
    me.materials.append(mat)
    me.polygons.foreach_set("material_index", np.zeros(len(me.polygons), dtype=np.int32))
    me.update()
    return obj


def set_uvs(obj, fn):
    """UVs from a function of each corner's vertex position (for a painted face that must land)."""
    me = obj.data
    if not me.uv_layers:
        me.uv_layers.new(name="UVMap")
    data = me.uv_layers.active.data
    for loop in me.loops:
        data[loop.index].uv = fn(me.vertices[loop.vertex_index].co)
    return obj


def triangles(obj):
    return sum(len(p.vertices) - 2 for p in obj.data.polygons)


def cells(u, v, grid):
    """Which cell of a grid x grid atlas each pixel is in, and the coordinates inside it."""
    cu, cv = np.minimum((u * grid).astype(int), grid - 1), np.minimum((v * grid).astype(int), grid - 1)
    return cu, cv, u * grid - cu, v * grid - cv


def hand_space(wrist, y_dir, palm_dir):
    """Maps a hand's own coordinates (t across the knuckles, y from the wrist to the knuckles, p
    out of the palm) to the world."""
    f = frame(y_dir, palm_dir)
    y, p, t = f.col[0], f.col[1], f.col[2]
    w = Vector(wrist)
    return lambda q: w + t * q[0] + y * q[1] + p * q[2]


def glove(name, wrist, y_dir, palm_dir, thumb, mat, fingers=False, curl=(55, 120, 170), n=8, cuff=1.0):
    """A gloved hand closed round a grip, its palm facing palm_dir: a mitten (one curled loft
    for the fingers) or four fingers; `thumb` is +1 or -1 across the knuckles. The curl centres
    on y = 0.11, p = 0.035 of the hand's own space, where the held thing sits."""
    to_world = hand_space(wrist, y_dir, palm_dir)
    f = frame(y_dir, palm_dir)
    t_axis = f.col[2]
    parts = []
    palm = [(-0.035, 0.026 * cuff, 0.04 * cuff), (-0.01, 0.022, 0.036), (0.03, 0.021, 0.042),
            (0.07, 0.019, 0.046), (0.088, 0.017, 0.046)]
    if not fingers:
        # Mitten: the palm runs on into the curled fingers.
        pts = [(0.0, y, 0.0) for y, _, _ in palm]
        radii = [(a, b) for _, a, b in palm]
        seg = [0.035, 0.03, 0.025]
        y, p, ang = 0.088, 0.0, 0.0
        for k, a in enumerate(curl):
            mid = math.radians((ang + a) / 2)
            y += seg[k] * math.cos(mid)
            p += seg[k] * math.sin(mid)
            ang = a
            pts.append((0.0, y, p))
            radii.append((0.013 - 0.001 * k, 0.044 - 0.003 * k))
        path = [to_world(q) for q in pts]
        parts.append(loft(name, tube_rings(path, radii, n, up=t_axis), mat, cap_start=True, cap_end=True,
                          centres=[path[0]] + [None] * (len(path) - 2) + [path[-1]]))
    else:
        pts = [(0.0, y, 0.0) for y, _, _ in palm]
        radii = [(a, b) for _, a, b in palm]
        path = [to_world(q) for q in pts]
        parts.append(loft(name, tube_rings(path, radii, n, up=t_axis), mat, cap_start=True, cap_end=True,
                          centres=[path[0]] + [None] * (len(path) - 2) + [path[-1]]))
        for i, (across, length) in enumerate(((-0.03, 0.9), (-0.01, 1.0), (0.01, 0.96), (0.029, 0.8))):
            across *= -thumb
            seg = [0.042 * length, 0.026 * length, 0.022 * length]
            y, p, ang = 0.082, 0.0, 0.0
            pts = [(across, y - 0.01, 0.0)]
            for k, a in enumerate(curl):
                mid = math.radians((ang + a) / 2)
                y += seg[k] * math.cos(mid)
                p += seg[k] * math.sin(mid)
                ang = a
                pts.append((across, y, p))
            # A short taper past the last joint rounds the fingertip.
            y += 0.006 * math.cos(math.radians(ang))
            p += 0.006 * math.sin(math.radians(ang))
            pts.append((across, y, p))
            fpath = [to_world(q) for q in pts]
            parts.append(loft(f"{name}Finger", tube_rings(fpath, [(0.0095, 0.0095), (0.0092, 0.009), (0.0085, 0.0082),
                                                                   (0.0078, 0.0076), (0.0045, 0.0045)], 6, up=t_axis),
                              mat, cap_end=True, centres=[None] * (len(fpath) - 1) + [fpath[-1]]))
    # Thumb: from the heel of the palm, across and round the grip.
    tpts = [(thumb * 0.03, 0.012, 0.01), (thumb * 0.047, 0.045, 0.028), (thumb * 0.04, 0.075, 0.048),
            (thumb * 0.025, 0.095, 0.058)]
    tradii = [(0.014, 0.014), (0.012, 0.0115), (0.0105, 0.01), (0.009, 0.0085)]
    if fingers:
        tpts.append((thumb * 0.019, 0.102, 0.061))
        tradii.append((0.005, 0.005))
    tpath = [to_world(q) for q in tpts]
    parts.append(loft(f"{name}Thumb", tube_rings(tpath, tradii, 6, up=t_axis),
                      mat, cap_end=True, centres=[None] * (len(tpath) - 1) + [tpath[-1]]))
    return parts


# --- skeleton -------------------------------------------------------------------------------

def armature(name, bones):
    """bones: (name, head, tail, parent, up) in order, parents first; `up` is where the bone's Z
    axis turns to."""
    data = bpy.data.armatures.new(name)
    rig = bpy.data.objects.new(name, data)
    bpy.context.scene.collection.objects.link(rig)
    bpy.ops.object.select_all(action="DESELECT")
    bpy.context.view_layer.objects.active = rig
    rig.select_set(True)
    bpy.ops.object.mode_set(mode="EDIT")
    for bname, head, tail, parent, up in bones:
        eb = data.edit_bones.new(bname)
        eb.head, eb.tail = Vector(head), Vector(tail)
        eb.align_roll(Vector(up))
        if parent:
            eb.parent = data.edit_bones[parent]
            eb.use_connect = False
    bpy.ops.object.mode_set(mode="OBJECT")
    for pb in rig.pose.bones:
        pb.rotation_mode = "QUATERNION"
    return rig


def segment_distance(points, a, b):
    ab = b - a
    t = np.clip(((points - a) @ ab) / max(ab @ ab, 1e-12), 0.0, 1.0)
    return np.linalg.norm(points - (a + t[:, None] * ab), axis=1)


def skin(obj, rig, candidates, power=4.0, bias=None, keep=3, floor=0.02):
    """Weights from the distance to each candidate bone (names with '{s}' take the vertex's side:
    L for x >= 0), the nearest `keep` kept and normalised. bias scales a bone's pull."""
    bias = bias or {}
    me = obj.data
    co = np.array([v.co[:] for v in me.vertices])
    world = np.array(obj.matrix_world)
    co = co @ world[:3, :3].T + world[:3, 3]
    names = sorted({n.replace("{s}", s) for n in candidates for s in "LR"})
    bones = rig.data.bones
    side = np.where(co[:, 0] >= -1e-6, "L", "R")
    w = np.zeros((len(co), len(names)))
    for j, n in enumerate(names):
        b = bones[n]
        d = segment_distance(co, np.array(b.head_local), np.array(b.tail_local))
        generic = n.replace(".L", ".{s}").replace(".R", ".{s}")
        w[:, j] = bias.get(n, bias.get(generic, 1.0)) / np.maximum(d, 0.004) ** power
        allowed = np.zeros(len(co), dtype=bool)
        for cand in candidates:
            if "{s}" in cand:
                allowed |= (cand.replace("{s}", "L") == n) & (side == "L")
                allowed |= (cand.replace("{s}", "R") == n) & (side == "R")
            elif cand == n:
                allowed[:] = True
        w[~allowed, j] = 0.0
    keep = min(keep, len(names))
    order = np.argsort(-w, axis=1, kind="stable")
    w = np.take_along_axis(w, order, axis=1)[:, :keep]
    idx = order[:, :keep]
    w /= np.maximum(w.sum(axis=1, keepdims=True), 1e-12)
    w[w < floor] = 0.0
    w /= np.maximum(w.sum(axis=1, keepdims=True), 1e-12)
    groups = {n: obj.vertex_groups.get(n) or obj.vertex_groups.new(name=n) for n in names}
    for vi in range(len(co)):
        for k in range(keep):
            if w[vi, k] > 0:
                groups[names[idx[vi, k]]].add([vi], float(w[vi, k]), "REPLACE")
    return obj


def bind(obj, rig):
    """Skinned to the rig with the weights already in the vertex groups."""
    obj.parent = rig
    mod = obj.modifiers.new("Armature", "ARMATURE")
    mod.object = rig
    return obj


def attach(obj, rig, bone, matrix_world):
    """obj rides on a bone (a rifle in a hand), placed where it is at the rest pose."""
    bpy.context.view_layer.update()
    obj.parent = rig
    obj.parent_type = "BONE"
    obj.parent_bone = bone
    bpy.context.view_layer.update()
    obj.matrix_world = matrix_world
    bpy.context.view_layer.update()
    return obj


# --- posing ---------------------------------------------------------------------------------

def rot(euler_deg):
    """Degrees about world axes: z turns (to the model's left), x bows forward (top towards -Y),
    y leans (top towards +X); applied roll first, then bow, then turn."""
    x, y, z = (math.radians(a) for a in euler_deg)
    return (Matrix.Rotation(z, 3, "Z") @ Matrix.Rotation(x, 3, "X") @ Matrix.Rotation(y, 3, "Y"))


def frame(y_dir, p_dir):
    """A rotation whose columns are y_dir, the part of p_dir across it, and their cross."""
    y = Vector(y_dir).normalized()
    p = Vector(p_dir)
    p = (p - p.dot(y) * y).normalized()
    z = y.cross(p)
    return Matrix((y, p, z)).transposed()


def hold(centre, y_dir, palm_dir):
    """A hand closed round `centre` (a glove's curl sits 0.11 along the hand and 0.035 off the
    palm): wrist position, hand direction and palm as plain tuples, ready to interpolate."""
    f = frame(y_dir, palm_dir)
    y, p = f.col[0], f.col[1]
    w = Vector(centre) - 0.11 * y - 0.035 * p
    return (tuple(w), tuple(y), tuple(p))


def compose(pos, r3):
    m = r3.to_4x4()
    m.translation = Vector(pos)
    return m


class Solver:
    """Poses a rig in armature space, bone by bone from the root, then hands back each bone's
    local transform for keying."""

    def __init__(self, rig, limbs=()):
        self.rig = rig
        self.bones = [b.name for b in rig.data.bones]
        self.rest = {b.name: b.matrix_local.copy() for b in rig.data.bones}
        self.parent = {b.name: (b.parent.name if b.parent else None) for b in rig.data.bones}
        self.head = {n: self.rest[n].translation.copy() for n in self.bones}
        self.tail = {b.name: b.tail_local.copy() for b in rig.data.bones}
        self.posed = {}
        # Where each limb's middle joint points at rest (it is modelled a little bent), so the
        # hinge bends the same way posed.
        self.rest_poles = {}
        for upper, lower, end in limbs:
            s, e, w = self.head[upper], self.head[lower], self.head[end]
            n = (w - s).normalized()
            p = (e - s) - (e - s).dot(n) * n
            self.rest_poles[upper] = p.normalized()

    def reset(self):
        self.posed = {}

    def delta(self, name):
        p = self.parent[name]
        if p is None:
            return Matrix.Identity(4)
        if p not in self.posed:
            self.carry(p)
        return self.posed[p] @ self.rest[p].inverted()

    def carry(self, name):
        if name not in self.posed:
            self.posed[name] = self.delta(name) @ self.rest[name]
        return self.posed[name]

    def root(self, name, offset, r3):
        r = self.rest[name]
        self.posed[name] = compose(self.head[name] + Vector(offset), r3 @ r.to_3x3())

    def fk(self, name, r3):
        """Turns a bone about its head by r3 (world axes at rest), carried by its parent."""
        r = self.rest[name]
        self.posed[name] = self.delta(name) @ compose(self.head[name], r3 @ r.to_3x3())

    def world(self, name):
        """Posed position of a bone's head."""
        return self.carry(name).translation.copy()

    def point(self, name, rest_point):
        """Where a point fixed to a bone at rest is now."""
        return self.carry(name) @ self.rest[name].inverted() @ Vector(rest_point)

    def ik(self, upper, lower, end, target, pole, end_r3=None, twist_share=0.5):
        """Upper and lower limb bones reach the end bone's head to `target`, bending towards
        `pole` (a direction); the end bone then takes the world rotation end_r3. Returns how far
        short of the target the limb falls."""
        up0 = self.carry(upper)
        s = up0.translation.copy()
        a = (self.head[lower] - self.head[upper]).length
        b = (self.head[end] - self.head[lower]).length
        d = Vector(target) - s
        dist = d.length
        short = max(0.0, dist - (a + b) * 0.9995)
        dist = min(max(dist, abs(a - b) + 1e-4), (a + b) * 0.9995)
        n = d.normalized()
        p = Vector(pole)
        p = p - p.dot(n) * n
        if p.length < 1e-6:
            p = Vector((0, 0, 1)) - n.z * n
        p.normalize()
        x = (a * a - b * b + dist * dist) / (2 * dist)
        h = math.sqrt(max(a * a - x * x, 0.0))
        elbow = s + n * x + p * h
        wrist = s + n * dist
        rest_pole = self.rest_poles[upper]
        u0 = (self.head[lower] - self.head[upper]).normalized()
        l0 = (self.head[end] - self.head[lower]).normalized()
        # Rest and posed frames: limb direction plus where the joint points.
        ru = frame(elbow - s, p) @ frame(u0, rest_pole).transposed()
        rl = frame(wrist - elbow, p) @ frame(l0, rest_pole).transposed()
        # The delta of the parent at rest is folded in through the carried rest pose of `upper`.
        self.posed[upper] = compose(s, ru @ self.rest[upper].to_3x3())
        lower_r = rl @ self.rest[lower].to_3x3()
        if end_r3 is not None and twist_share > 0:
            rel = (lower_r.transposed() @ end_r3).to_quaternion()
            twist = 2 * math.atan2(rel.y, rel.w)
            if twist > math.pi:
                twist -= 2 * math.pi
            if twist < -math.pi:
                twist += 2 * math.pi
            lower_r = lower_r @ Matrix.Rotation(twist * twist_share, 3, "Y")
        self.posed[lower] = compose(elbow, lower_r)
        if end_r3 is not None:
            self.posed[end] = compose(wrist, end_r3)
        else:
            self.posed.pop(end, None)
            self.carry(end)
        return short

    def local(self, name):
        """The bone's local transform (Blender's pose basis) from its posed armature matrix."""
        m = self.carry(name)
        r = self.rest[name]
        p = self.parent[name]
        if p is None:
            basis = r.inverted() @ m
        else:
            basis = r.inverted() @ self.rest[p] @ self.carry(p).inverted() @ m
        loc, q, _ = basis.decompose()
        return loc, q


class Recorder:
    """Collects one pose a frame for an action, then writes linear keys for every bone."""

    def __init__(self, rig, name, moving_root=("Hips",)):
        self.rig, self.name = rig, name
        self.frames = []
        self.moving = set(moving_root)

    def add(self, solver):
        self.frames.append({n: solver.local(n) for n in solver.bones})

    def write(self):
        act = bpy.data.actions.new(self.name)
        act.use_fake_user = True
        bones = list(self.frames[0].keys())
        for bname in bones:
            quats, locs = [], []
            prev = None
            for f in self.frames:
                loc, q = f[bname]
                if prev is not None and prev.dot(q) < 0:
                    q = -q
                prev = q
                quats.append(q)
                locs.append(loc)
            channels = [("rotation_quaternion", 4, [tuple(q) for q in quats])]
            if bname in self.moving:
                channels.append(("location", 3, [tuple(v) for v in locs]))
            for prop, count, values in channels:
                path = f'pose.bones["{bname}"].{prop}'
                for i in range(count):
                    fc = act.fcurves.new(path, index=i, action_group=bname)
                    fc.keyframe_points.add(len(values))
                    co = np.zeros(len(values) * 2, dtype=np.float32)
                    co[0::2] = np.arange(len(values))
                    co[1::2] = [v[i] for v in values]
                    fc.keyframe_points.foreach_set("co", co)
                    fc.keyframe_points.foreach_set("interpolation", [1] * len(values))  # LINEAR
                    fc.update()
        if self.rig.animation_data is None:
            self.rig.animation_data_create()
        track = self.rig.animation_data.nla_tracks.new()
        # One NLA track per action, named after it: the exporter makes each its own animation.
        track.name = self.name
        track.strips.new(self.name, 0, act)
        track.mute = True
        return act


def record(rig, solver, name, seconds, pose_at, moving_root=("Hips",)):
    """Keys an action `seconds` long, posing with pose_at(solver, t) at each frame (t in seconds)."""
    rec = Recorder(rig, name, moving_root)
    fps = bpy.context.scene.render.fps
    frames = max(1, round(seconds * fps))
    for f in range(frames + 1):
        solver.reset()
        pose_at(solver, f / fps)
        rec.add(solver)
    return rec.write()


def show(rig, action, frame_no):
    """Puts the rig in an action's pose at a frame (for checks and previews)."""
    rig.animation_data.action = action
    bpy.context.scene.frame_set(frame_no)
    bpy.context.view_layer.update()


def ease(t):
    t = min(max(t, 0.0), 1.0)
    return t * t * (3 - 2 * t)


def keys(t, points, easing=ease):
    """Interpolates (time, value) points at t; values are numbers or nested tuples."""
    if t <= points[0][0]:
        return points[0][1]
    for (t0, a), (t1, b) in zip(points, points[1:]):
        if t <= t1:
            return mix(a, b, easing((t - t0) / (t1 - t0)) if t1 > t0 else 1.0)
    return points[-1][1]


def mix(a, b, w):
    if isinstance(a, (int, float)):
        return a + (b - a) * w
    return tuple(mix(x, y, w) for x, y in zip(a, b))


def export(path, rig):
    """Every action its own glTF animation (NLA track per action), skins, the painted pictures
    inside the file."""
    ad = rig.animation_data
    ad.action = None
    for track in ad.nla_tracks:
        track.mute = False
    for obj in bpy.context.scene.objects:
        obj.select_set(False)
    bpy.context.scene.frame_set(0)
    c.write_gltf(
        path,
        export_image_format="AUTO",
        export_animations=True,
        export_frame_range=False,
        export_force_sampling=True,
        export_nla_strips=True,
        export_anim_single_armature=True,
        export_all_influences=False,
        export_def_bones=False,
    )
