"""Shapes and paints the weapon, vehicle and prop scripts share beyond common.py: lathed and
extruded solids, swept tubes, assembling parts into one unwrapped object, UVs laid by hand where a
painted mark must land in a given place, and the numpy paints (metal, wood, rust, concrete, camouflage)
with a tiny stencil font.

Everything here builds meshes straight from vertex lists, so a script's output depends only on
its numbers (and common.reset's seed), never on the editor's state.
"""
import math

import bmesh
import bpy
import numpy as np
from mathutils import Matrix, Vector

import common as c


# --- making objects -------------------------------------------------------------------------

def mesh_object(name, verts, faces, mat=None, recalc=True):
    """An object from vertices and faces, linked to the scene and made active."""
    me = bpy.data.meshes.new(name)
    me.from_pydata([tuple(v) for v in verts], [], [tuple(f) for f in faces])
    me.update()
    if recalc:
        # Outward normals whatever order the faces were listed in.
        bm = bmesh.new()
        bm.from_mesh(me)
        bmesh.ops.recalc_face_normals(bm, faces=bm.faces)
        bm.to_mesh(me)
        bm.free()
    obj = bpy.data.objects.new(name, me)
    bpy.context.scene.collection.objects.link(obj)
    if mat is not None:
        me.materials.append(mat)
    bpy.context.view_layer.objects.active = obj
    return obj


def modifiers(obj, bevel=0.0, segments=1, subdivide=0, mirror_x=False, solidify=0.0, array=None, angle=35):
    """The usual modifier stack; applied later by assemble or common.unwrap."""
    if mirror_x:
        m = obj.modifiers.new("Mirror", "MIRROR")
        m.use_axis[0] = True
        m.use_clip = True
    if array is not None:
        count, offset = array
        m = obj.modifiers.new("Array", "ARRAY")
        m.count = count
        m.use_relative_offset = False
        m.use_constant_offset = True
        m.constant_offset_displace = offset
    if solidify > 0:
        m = obj.modifiers.new("Solidify", "SOLIDIFY")
        m.thickness = solidify
        m.offset = 0
    if bevel > 0:
        m = obj.modifiers.new("Bevel", "BEVEL")
        m.width = bevel
        m.segments = segments
        m.limit_method = "ANGLE"
        m.angle_limit = math.radians(angle)
        m.harden_normals = False
    if subdivide > 0:
        m = obj.modifiers.new("Subdivision", "SUBSURF")
        m.levels = subdivide
        m.render_levels = subdivide
    return obj


def transform(obj, location=(0, 0, 0), rotation=(0, 0, 0), scale=None):
    """Moves the mesh itself (not the object), rotation in degrees about X, Y, Z in that order."""
    rx, ry, rz = (math.radians(a) for a in rotation)
    m = Matrix.Translation(location) @ Matrix.Rotation(rz, 4, "Z") @ Matrix.Rotation(ry, 4, "Y") @ Matrix.Rotation(rx, 4, "X")
    if scale is not None:
        m = m @ Matrix.Diagonal((*scale, 1.0))
    obj.data.transform(m)
    obj.data.update()
    return obj


def apply_all(obj):
    """Modifiers and object transform baked into the mesh."""
    bpy.ops.object.select_all(action="DESELECT")
    obj.select_set(True)
    bpy.context.view_layer.objects.active = obj
    for mod in list(obj.modifiers):
        bpy.ops.object.modifier_apply(modifier=mod.name)
    bpy.ops.object.transform_apply(location=True, rotation=True, scale=True)
    return obj


def assemble(name, parts, unwrap=True, smooth_angle=35, origin=None, tile=None):
    """Parts (modifiers applied) joined into one object whose origin is the world origin, or
    `origin` (the object sits there and its mesh is shifted to match, for things that turn), then
    unwrapped once as a whole so every part gets the same texel density. With `tile` (metres a
    texture spans) the UVs are box-projected instead: big vehicles and props have hundreds of
    islands that a packed unwrap shrinks to a few texels a metre, while the paints tile."""
    for p in parts:
        apply_all(p)
    obj = c.join(name, parts) if len(parts) > 1 else parts[0]
    obj.name = name
    obj.data.name = name
    apply_all(obj)
    if tile:
        box_uv(obj, tile)
    elif unwrap:
        c.unwrap(obj)
    if smooth_angle:
        c.smooth(obj, smooth_angle)
    if origin is not None:
        set_origin(obj, origin)
    return obj


def set_origin(obj, point):
    obj.data.transform(Matrix.Translation(-Vector(point)))
    obj.location = point
    return obj


def parent_keep(child, parent):
    """Parents without moving the child in the world."""
    child.parent = parent
    child.matrix_parent_inverse = parent.matrix_world.inverted()
    return child


# --- solids ---------------------------------------------------------------------------------

def _axis_matrix(axis):
    # Built along +Z; "-Y" points it the way models face (the barrel's way), "X" sideways.
    return {
        "Z": Matrix.Identity(4),
        "-Y": Matrix.Rotation(math.radians(90), 4, "X"),
        "Y": Matrix.Rotation(math.radians(-90), 4, "X"),
        "X": Matrix.Rotation(math.radians(90), 4, "Y"),
    }[axis]


def lathe(name, profile, segments=16, mat=None, axis="Z", location=(0, 0, 0), cap=True, phase=0.0):
    """A solid of revolution from (radius, height) pairs listed from one end to the other; a zero
    radius closes the end to a point, otherwise the ends are capped flat."""
    verts, faces, rings = [], [], []
    for r, h in profile:
        if r <= 1e-6:
            rings.append([len(verts)])
            verts.append((0.0, 0.0, h))
        else:
            ring = []
            for k in range(segments):
                a = 2 * math.pi * (k + phase) / segments
                ring.append(len(verts))
                verts.append((r * math.cos(a), r * math.sin(a), h))
            rings.append(ring)
    for A, B in zip(rings, rings[1:]):
        if len(A) == 1 and len(B) == 1:
            continue
        for k in range(segments):
            k1 = (k + 1) % segments
            if len(A) == 1:
                faces.append((A[0], B[k1], B[k]))
            elif len(B) == 1:
                faces.append((A[k], A[k1], B[0]))
            else:
                faces.append((A[k], A[k1], B[k1], B[k]))
    if cap and len(rings[0]) > 1:
        faces.append(tuple(reversed(rings[0])))
    if cap and len(rings[-1]) > 1:
        faces.append(tuple(rings[-1]))
    obj = mesh_object(name, verts, faces, mat, recalc=cap)
    obj.data.transform(Matrix.Translation(location) @ _axis_matrix(axis))
    return obj


def tube(name, radius, length, mat=None, axis="-Y", start=(0, 0, 0), segments=12, inner=None):
    """A cylinder (or, with `inner`, a pipe) running `length` from `start` along `axis`."""
    if inner is None:
        return lathe(name, [(radius, 0), (radius, length)], segments, mat, axis, start)
    prof = [(inner, 0), (radius, 0), (radius, length), (inner, length), (inner, 0.0)]
    obj = lathe(name, prof[:-1], segments, mat, axis, start, cap=False)
    # Close the bore back to the first ring so the pipe is one watertight shell.
    bm = bmesh.new()
    bm.from_mesh(obj.data)
    bm.verts.ensure_lookup_table()
    first = bm.verts[:segments]
    last = bm.verts[-segments:]
    for k in range(segments):
        k1 = (k + 1) % segments
        bm.faces.new((last[k], last[k1], first[k1], first[k]))
    bmesh.ops.recalc_face_normals(bm, faces=bm.faces)
    bm.to_mesh(obj.data)
    bm.free()
    return obj


def extrude(name, outline, width, mat=None, plane="YZ", offset=0.0):
    """A side-view outline (a list of 2D points, either winding) extruded `width` across, centred
    on `offset`. plane "YZ": points are (y, z), extruded along X, the way a gun's parts are drawn
    from the side; "XY": points are (x, y) seen from above, extruded up Z from `offset`; "XZ":
    points are (x, z) seen from the front, extruded along Y."""
    n = len(outline)
    verts = []
    for s in (-0.5, 0.5):
        for a, b in outline:
            d = offset + s * width
            if plane == "YZ":
                verts.append((d, a, b))
            elif plane == "XZ":
                verts.append((a, d, b))
            else:
                verts.append((a, b, offset + (s + 0.5) * width))
    faces = [tuple(range(n)), tuple(range(2 * n - 1, n - 1, -1))]
    for k in range(n):
        k1 = (k + 1) % n
        faces.append((k, k1, n + k1, n + k))
    return mesh_object(name, verts, faces, mat)


def sweep(name, points, radius, mat=None, sides=8, closed=False, cap=True):
    """A round tube along a polyline (rails, bipod legs, handles, rings)."""
    P = [Vector(p) for p in points]
    n = len(P)
    tangents = []
    for i in range(n):
        if closed:
            t = P[(i + 1) % n] - P[i - 1]
        else:
            t = P[min(i + 1, n - 1)] - P[max(i - 1, 0)]
        tangents.append(t.normalized())
    # Frames carried along the path so the tube does not twist.
    up = Vector((0, 0, 1)) if abs(tangents[0].z) < 0.9 else Vector((1, 0, 0))
    side = tangents[0].cross(up).normalized()
    verts, faces = [], []
    for i in range(n):
        t = tangents[i]
        side = (side - t * side.dot(t)).normalized()
        nrm = t.cross(side)
        for k in range(sides):
            a = 2 * math.pi * k / sides
            verts.append(tuple(P[i] + radius * (math.cos(a) * side + math.sin(a) * nrm)))
    segs = n if closed else n - 1
    for i in range(segs):
        i1 = (i + 1) % n
        for k in range(sides):
            k1 = (k + 1) % sides
            faces.append((i * sides + k, i * sides + k1, i1 * sides + k1, i1 * sides + k))
    if cap and not closed:
        faces.append(tuple(range(sides)))
        faces.append(tuple(range((n - 1) * sides, n * sides)))
    return mesh_object(name, verts, faces, mat)


def ring_points(center, radius, count, axis="X", start=0.0, end=360.0):
    """Points on a circle about `axis` through `center` (for rings, wheels' arcs, curved rails)."""
    cx, cy, cz = center
    pts = []
    closed = abs(end - start) >= 360
    steps = count if closed else count - 1
    for k in range(count):
        a = math.radians(start + (end - start) * k / steps)
        ca, sa = radius * math.cos(a), radius * math.sin(a)
        pts.append({"X": (cx, cy + ca, cz + sa), "Y": (cx + ca, cy, cz + sa), "Z": (cx + ca, cy + sa, cz)}[axis])
    return pts


def box_at(name, lo, hi, mat=None):
    """An axis-aligned box between two corners (easier to read than centre and size for frames)."""
    (x0, y0, z0), (x1, y1, z1) = lo, hi
    verts = [(x0, y0, z0), (x1, y0, z0), (x1, y1, z0), (x0, y1, z0),
             (x0, y0, z1), (x1, y0, z1), (x1, y1, z1), (x0, y1, z1)]
    faces = [(0, 3, 2, 1), (4, 5, 6, 7), (0, 1, 5, 4), (1, 2, 6, 5), (2, 3, 7, 6), (3, 0, 4, 7)]
    return mesh_object(name, verts, faces, mat)


def beam(name, a, b, size, mat=None):
    """A square timber or bar from point a to point b, `size` across."""
    a, b = Vector(a), Vector(b)
    d = b - a
    t = d.normalized()
    up = Vector((0, 0, 1)) if abs(t.z) < 0.9 else Vector((1, 0, 0))
    s1 = t.cross(up).normalized() * size / 2
    s2 = t.cross(s1).normalized() * size / 2
    corners = [s1 + s2, -s1 + s2, -s1 - s2, s1 - s2]
    verts = [tuple(a + q) for q in corners] + [tuple(b + q) for q in corners]
    faces = [(0, 1, 2, 3), (4, 5, 6, 7), (0, 1, 5, 4), (1, 2, 6, 5), (2, 3, 7, 6), (3, 0, 4, 7)]
    return mesh_object(name, verts, faces, mat)


# --- UVs laid by hand -----------------------------------------------------------------------

def uv_by(obj, fn, wraps=False):
    """UVs from fn(position, face normal) -> (u, v) per face corner, for meshes whose painted
    marks must land in a known place (a drum's hazard sign, a box's stencil)."""
    me = obj.data
    if not me.uv_layers:
        me.uv_layers.new(name="UVMap")
    uv = me.uv_layers.active.data
    for poly in me.polygons:
        n = poly.normal
        pts = [fn(me.vertices[me.loops[li].vertex_index].co, n) for li in poly.loop_indices]
        # Keep a face from straddling the seam of a wrapped mapping.
        us = [p[0] for p in pts]
        if wraps and max(us) - min(us) > 0.5:
            pts = [(u + 1.0 if u < 0.5 else u, v) for u, v in pts]
        for li, p in zip(poly.loop_indices, pts):
            uv[li].uv = p
    return obj


def box_uv(obj, tile, offset=(0.0, 0.0)):
    """Each face projected on the plane its normal faces most, `tile` metres to one repeat of
    the (tiling) texture, shifted by `offset` so copies of a part do not look stamped."""
    me = obj.data
    if not me.uv_layers:
        me.uv_layers.new(name="UVMap")
    uv = me.uv_layers.active.data
    co = np.zeros(len(me.vertices) * 3)
    me.vertices.foreach_get("co", co)
    co = co.reshape(-1, 3)
    for poly in me.polygons:
        n = poly.normal
        ax = max(range(3), key=lambda i: abs(n[i]))
        a, b = [(1, 2), (0, 2), (0, 1)][ax]
        for li in poly.loop_indices:
            p = co[me.loops[li].vertex_index]
            uv[li].uv = (p[a] / tile + offset[0], p[b] / tile + offset[1])
    return obj


def cylindrical_uv(obj, height, z0=0.0, u_offset=0.0):
    """u round the Z axis (0 at -Y, the front, increasing anticlockwise from above), v up."""
    def fn(co, n):
        if abs(n.z) > 0.7:
            # Lids: a disc in the texture's spare top strip is not needed; squeeze them onto a
            # plain row so they take the paint's base colour.
            return (0.5 + co.x * 0.2, 0.985 + co.y * 0.01)
        a = math.atan2(co.x, -co.y) / (2 * math.pi)
        return ((a + u_offset) % 1.0, (co.z - z0) / height * 0.97)
    return uv_by(obj, fn, wraps=True)


# --- paints ---------------------------------------------------------------------------------

def mix(a, b, t):
    return a + (b - a) * t


def rgb(col, shade):
    return col[0] * shade, col[1] * shade, col[2] * shade


def blend(base, top, t):
    return tuple(mix(b, tp, t) for b, tp in zip(base, top))


def metal_paint(base=(0.16, 0.17, 0.18), wear=0.25, seed=11):
    """Blued or parkerised steel: fine mottling and lighter worn flecks."""
    def paint(u, v):
        n = c.fractal_noise(u, v, cells=8, octaves=4, seed=seed)
        flecks = np.clip((c.value_noise(u, v, 48, seed + 5) - 0.8) * 5, 0, 1) * wear
        shade = 0.8 + 0.35 * n
        col = rgb(base, shade)
        return blend(col, (0.45, 0.45, 0.46), flecks)
    return paint


def wood_paint(base=(0.45, 0.26, 0.12), rings=14, seed=21):
    """Walnut-like grain: stretched noise bent into rings, darker pores."""
    def paint(u, v):
        warp = c.fractal_noise(u, v * 0.25, cells=4, octaves=3, seed=seed)
        grain = np.sin((u * rings + warp * 6) * math.pi * 2) * 0.5 + 0.5
        fine = c.value_noise(u, v * 0.1, 64, seed + 3)
        shade = 0.7 + 0.2 * grain + 0.15 * fine
        return rgb(base, shade)
    return paint


def camo_paint(colors=((0.76, 0.64, 0.45), (0.55, 0.42, 0.27), (0.36, 0.28, 0.2)), cells=6, seed=31, dirt=0.25):
    """Desert camouflage: tan ground with hard-edged brown and dark blotches, dust on top."""
    def paint(u, v):
        a = c.fractal_noise(u, v, cells=cells, octaves=3, seed=seed)
        b = c.fractal_noise(u, v, cells=cells, octaves=3, seed=seed + 7)
        col = colors[0]
        col = blend(col, colors[1], np.clip((a - 0.52) * 30, 0, 1))
        col = blend(col, colors[2], np.clip((b - 0.6) * 30, 0, 1))
        grit = c.fractal_noise(u, v, cells=16, octaves=3, seed=seed + 13)
        shade = 0.88 + 0.2 * grit
        col = rgb(col, shade)
        return blend(col, (0.7, 0.6, 0.45), dirt * np.clip(grit - 0.4, 0, 1))
    return paint


def rust_amount(u, v, seed=41, amount=0.5):
    """Where paint has rusted through, 0..1, patchy with pitted edges."""
    n = c.fractal_noise(u, v, cells=5, octaves=5, seed=seed)
    return np.clip((n - (1.0 - amount * 0.6)) * 6, 0, 1)


def concrete_paint(base=(0.62, 0.58, 0.52), seed=51, stains=0.35):
    """Cast concrete: grey-beige with pores, board marks and darker water stains."""
    def paint(u, v):
        n = c.fractal_noise(u, v, cells=6, octaves=5, seed=seed)
        pores = np.clip((c.value_noise(u, v, 96, seed + 2) - 0.78) * 6, 0, 1)
        boards = 0.96 + 0.04 * np.sin(v * math.pi * 2 * 12)
        stain = np.clip((c.fractal_noise(u * 0.5, v * 2, cells=3, octaves=3, seed=seed + 4) - 0.55) * 3, 0, 1) * stains
        shade = (0.8 + 0.3 * n) * boards * (1 - 0.35 * pores) * (1 - 0.3 * stain)
        return rgb(base, shade)
    return paint


def cloth_paint(base=(0.72, 0.62, 0.44), seed=61):
    """Hessian sacking: a woven cross-hatch over dusty mottling."""
    def paint(u, v):
        weave = (np.sin(u * math.pi * 2 * 90) * np.sin(v * math.pi * 2 * 90)) * 0.5 + 0.5
        n = c.fractal_noise(u, v, cells=6, octaves=4, seed=seed)
        shade = 0.78 + 0.12 * weave + 0.2 * n
        return rgb(base, shade)
    return paint


def stone_paint(base=(0.7, 0.55, 0.4), seed=71):
    """Desert sandstone: warm bands (strata) broken by noise, dark cracks and pale dust."""
    def paint(u, v):
        n = c.fractal_noise(u, v, cells=4, octaves=5, seed=seed)
        strata = np.sin((v * 9 + n * 3) * math.pi * 2) * 0.5 + 0.5
        crack = np.clip(1 - np.abs(c.fractal_noise(u, v, cells=6, octaves=3, seed=seed + 3) - 0.5) * 40, 0, 1)
        shade = (0.75 + 0.2 * strata + 0.2 * n) * (1 - 0.4 * crack)
        col = rgb(base, shade)
        return blend(col, (0.85, 0.75, 0.6), np.clip(n - 0.6, 0, 1) * 1.5)
    return paint


# --- stencil lettering ------------------------------------------------------------------------

# 5x7 capitals and digits, enough for the markings the props carry.
_GLYPHS = {
    "A": ["01110", "10001", "10001", "11111", "10001", "10001", "10001"],
    "B": ["11110", "10001", "10001", "11110", "10001", "10001", "11110"],
    "C": ["01110", "10001", "10000", "10000", "10000", "10001", "01110"],
    "D": ["11110", "10001", "10001", "10001", "10001", "10001", "11110"],
    "E": ["11111", "10000", "10000", "11110", "10000", "10000", "11111"],
    "F": ["11111", "10000", "10000", "11110", "10000", "10000", "10000"],
    "G": ["01110", "10001", "10000", "10111", "10001", "10001", "01111"],
    "I": ["01110", "00100", "00100", "00100", "00100", "00100", "01110"],
    "K": ["10001", "10010", "10100", "11000", "10100", "10010", "10001"],
    "L": ["10000", "10000", "10000", "10000", "10000", "10000", "11111"],
    "M": ["10001", "11011", "10101", "10101", "10001", "10001", "10001"],
    "N": ["10001", "11001", "10101", "10011", "10001", "10001", "10001"],
    "O": ["01110", "10001", "10001", "10001", "10001", "10001", "01110"],
    "P": ["11110", "10001", "10001", "11110", "10000", "10000", "10000"],
    "R": ["11110", "10001", "10001", "11110", "10100", "10010", "10001"],
    "S": ["01111", "10000", "10000", "01110", "00001", "00001", "11110"],
    "T": ["11111", "00100", "00100", "00100", "00100", "00100", "00100"],
    "U": ["10001", "10001", "10001", "10001", "10001", "10001", "01110"],
    "X": ["10001", "10001", "01010", "00100", "01010", "10001", "10001"],
    "0": ["01110", "10011", "10101", "10101", "11001", "10001", "01110"],
    "1": ["00100", "01100", "00100", "00100", "00100", "00100", "01110"],
    "2": ["01110", "10001", "00001", "00010", "00100", "01000", "11111"],
    "3": ["11110", "00001", "00001", "01110", "00001", "00001", "11110"],
    "5": ["11111", "10000", "11110", "00001", "00001", "10001", "01110"],
    "6": ["00110", "01000", "10000", "11110", "10001", "10001", "01110"],
    "7": ["11111", "00001", "00010", "00100", "01000", "01000", "01000"],
    ".": ["00000", "00000", "00000", "00000", "00000", "01100", "01100"],
    "-": ["00000", "00000", "00000", "11111", "00000", "00000", "00000"],
    " ": ["00000"] * 7,
}


def stencil(u, v, text, u0, v0, height, gaps=True):
    """A mask, 1 where `text` is painted: letters `height` tall in UV units, starting with the
    bottom-left at (u0, v0). Stencil gaps split each stroke like a real cut-out stencil."""
    cell = height / 7.0
    mask = np.zeros_like(u)
    for i, ch in enumerate(text):
        rows = _GLYPHS.get(ch.upper(), _GLYPHS[" "])
        x0 = u0 + i * 6 * cell
        col = np.floor((u - x0) / cell).astype(int)
        row = 6 - np.floor((v - v0) / cell).astype(int)
        inside = (col >= 0) & (col < 5) & (row >= 0) & (row < 7)
        bits = np.array([[int(b) for b in r] for r in rows], dtype=np.float32)
        lit = np.zeros_like(u)
        lit[inside] = bits[row[inside], col[inside]]
        if gaps:
            # A thin bridge across the middle of each cell row 3, as stencils have.
            fy = (v - v0) / cell - np.floor((v - v0) / cell)
            lit *= np.where((row == 3) & (fy > 0.4) & (fy < 0.6), 0.0, 1.0)
        mask = np.maximum(mask, lit)
    return mask


def band_outline(points, half_widths):
    """A closed 2D outline around a centreline: each point pushed out both ways, perpendicular to
    the line, by its half width (curved magazines, blades, handles)."""
    P = [np.array(p, dtype=float) for p in points]
    left, right = [], []
    for i, p in enumerate(P):
        d = P[min(i + 1, len(P) - 1)] - P[max(i - 1, 0)]
        d = d / np.linalg.norm(d)
        nrm = np.array([-d[1], d[0]])
        w = half_widths[i] if hasattr(half_widths, "__len__") else half_widths
        left.append(tuple(p + nrm * w))
        right.append(tuple(p - nrm * w))
    return left + right[::-1]


def wheel(name, radius, width, tyre_mat, rim_mat, center, segments=24, rim=0.6, tread=0.035, side=1):
    """A wheel about the X axis at `center`: a tyre whose tread blocks stand out every other
    segment, and a dished steel rim with a hub facing +X (side=1) or -X (side=-1). Returns the
    two parts."""
    cx, cy, cz = center
    w = width / 2
    rr = radius * rim
    tyre = lathe(name + "Tyre", [
        (rr, -w * 0.9), (radius * 0.86, -w), (radius * 0.97, -w * 0.9), (radius, -w * 0.7),
        (radius, w * 0.7), (radius * 0.97, w * 0.9), (radius * 0.86, w), (rr, w * 0.9),
    ], segments, tyre_mat, axis="X", cap=False)
    me = tyre.data
    for v in me.vertices:
        r = math.hypot(v.co.y, v.co.z)
        if r > radius * 0.99:
            k = int(round((math.atan2(v.co.z, v.co.y) % (2 * math.pi)) / (2 * math.pi) * segments)) % segments
            # Chevron-ish blocks: alternate segments, offset between the two halves of the tread.
            if (k + (1 if v.co.x > 0 else 0)) % 2 == 0:
                f = 1 + tread
                v.co.y *= f
                v.co.z *= f
    me.update()
    hub = lathe(name + "Rim", [
        (0.0, w * 0.95), (rr * 0.35, w * 0.95), (rr * 0.4, w * 0.75), (rr, w * 0.7),
        (rr, -w * 0.8), (0.0, -w * 0.8),
    ], max(8, segments // 2), rim_mat, axis="X")
    for part in (tyre, hub):
        if side < 0:
            mirror_x(part)
        part.data.transform(Matrix.Translation((cx, cy, cz)))
    return [tyre, hub]


def mirror_x(obj):
    """Flips a part's mesh across the model's centre plane, keeping its faces outward."""
    obj.data.transform(Matrix.Diagonal((-1, 1, 1, 1)))
    bm = bmesh.new()
    bm.from_mesh(obj.data)
    bmesh.ops.reverse_faces(bm, faces=bm.faces)
    bm.to_mesh(obj.data)
    bm.free()
    obj.data.update()
    return obj


# --- the steel drum (barrel and redbarrel) ----------------------------------------------------

DRUM_H = 0.9
DRUM_R = 0.29
# Texture layout: the side wraps u all the way round and v from 0 (bottom) to SIDE_V (top);
# the lids are discs in the square u 0..0.25, v 0.75..1.
SIDE_V = 0.74


def drum_uv(obj):
    def fn(co, n):
        if abs(n.z) > 0.7:
            return (0.125 + co.x / DRUM_R * 0.12, 0.875 + co.y / DRUM_R * 0.12)
        a = math.atan2(co.x, -co.y) / (2 * math.pi)
        return (a % 1.0, co.z / DRUM_H * SIDE_V)
    return uv_by(obj, fn, wraps=True)


def steel_drum(name, paint_mat, steel_mat, segments=24):
    """A 200-litre drum 0.9 m tall: rolled chimes top and bottom, two rolling hoops, recessed
    lids, and the two bung caps on top (in `steel_mat`). Returns the drum object, origin at the
    middle of its base."""
    H, R = DRUM_H, DRUM_R
    prof = [(0.0, 0.012), (R - 0.02, 0.012), (R - 0.012, 0.0), (R, 0.006), (R + 0.004, 0.02), (R, 0.034)]
    for z in (0.3, 0.6):
        # Rolling hoops: a bead pressed out of the wall.
        prof += [(R, z - 0.025), (R + 0.012, z - 0.008), (R + 0.012, z + 0.008), (R, z + 0.025)]
    prof += [(R, H - 0.034), (R + 0.004, H - 0.02), (R, H - 0.006), (R - 0.012, H), (R - 0.02, H - 0.012), (0.0, H - 0.012)]
    body = lathe("Drum", prof, segments, paint_mat)
    parts = [body]
    for x, r in ((0.18, 0.035), (-0.17, 0.022)):
        parts.append(lathe("Bung", [(0.0, H - 0.012), (r, H - 0.012), (r, H + 0.004), (r * 0.8, H + 0.008), (0.0, H + 0.008)], 10, steel_mat,
                           location=(x, 0.04, 0)))
    obj = assemble(name, parts, unwrap=False, smooth_angle=40)
    drum_uv(obj)
    return obj


def drum_paint(base, rust=0.5, seed=91, marks=None):
    """Paint for steel_drum's layout: a painted wall with scuffs, rust coming through in patches
    and running down from the hoops and chimes, darker paint on the hoops, a lid with its
    pressed rings. `marks(u, v, col)` paints extra markings on the wall and returns the colour."""
    def paint(u, v):
        side = v < SIDE_V + 0.005
        z = v / SIDE_V * DRUM_H
        n = c.fractal_noise(u, v, cells=6, octaves=5, seed=seed)
        col = rgb(base, 0.78 + 0.35 * n)
        if marks is not None:
            col = marks(u, v, col)
        # Streaks: rust runs down from the hoops and the top chime.
        streak = c.value_noise(u * 1.0, v * 0.05, 64, seed + 1)
        near = np.zeros_like(u)
        for hz in (0.3, 0.6, 0.88):
            below = np.clip(1 - (hz - z) / 0.25, 0, 1) * (z < hz)
            near = np.maximum(near, below)
        runs = np.clip((streak - 0.55) * 4, 0, 1) * near
        patches = rust_amount(u, v, seed=seed + 2, amount=rust)
        wear = np.clip(np.maximum(patches, runs * rust * 1.6), 0, 1)
        rust_col = rgb((0.42, 0.2, 0.08), 0.7 + 0.5 * c.value_noise(u, v, 40, seed + 3))
        col = blend(col, rust_col, wear)
        hoop = np.zeros_like(u, dtype=bool)
        for hz in (0.3, 0.6):
            hoop |= np.abs(z - hz) < 0.012
        col = blend(col, rgb(col, 0.75), np.where(hoop & side, 1.0, 0.0))
        # Lid: paint with two pressed rings and a rusty rim.
        du, dv = (u - 0.125) / 0.12, (v - 0.875) / 0.12
        rr = np.sqrt(du * du + dv * dv)
        lid = ~side
        lid_col = rgb(base, 0.72 + 0.3 * n)
        ring = (np.abs(rr - 0.7) < 0.03) | (np.abs(rr - 0.9) < 0.025)
        lid_col = blend(lid_col, rgb(lid_col, 0.7), np.where(ring, 1.0, 0.0))
        lid_col = blend(lid_col, rust_col, np.clip(patches + (rr > 0.92) * 0.7, 0, 1))
        return tuple(np.where(lid, lc, sc) for lc, sc in zip(lid_col, col))
    return paint


# --- chipped solids (wall, bunker) ----------------------------------------------------------

def grid_box(name, lo, hi, divisions, mat=None, bottom=True):
    """A box between two corners whose faces are grids (divisions = cells along x, y, z), so it
    can be chipped and roughened; the bottom may be left off where it sits on the ground."""
    lo, hi = np.array(lo, float), np.array(hi, float)
    nx, ny, nz = divisions
    verts, faces, index = [], [], {}

    def vid(p):
        key = tuple(np.round(p, 6))
        if key not in index:
            index[key] = len(verts)
            verts.append(key)
        return index[key]

    def face(axis, side, na, nb):
        # The grid on the face where coordinate `axis` is lo (side 0) or hi (side 1).
        a, b = [i for i in range(3) if i != axis]
        for i in range(na):
            for j in range(nb):
                quad = []
                for di, dj in ((0, 0), (1, 0), (1, 1), (0, 1)):
                    p = np.zeros(3)
                    p[axis] = hi[axis] if side else lo[axis]
                    p[a] = lo[a] + (hi[a] - lo[a]) * (i + di) / na
                    p[b] = lo[b] + (hi[b] - lo[b]) * (j + dj) / nb
                    quad.append(vid(p))
                faces.append(quad)
    counts = (nx, ny, nz)
    for axis in range(3):
        a, b = [i for i in range(3) if i != axis]
        for side in (0, 1):
            if axis == 2 and side == 0 and not bottom:
                continue
            face(axis, side, counts[a], counts[b])
    return mesh_object(name, verts, faces, mat)


def bite(obj, centre, radius, lo, hi):
    """Chips a rounded bite out of a grid box: every vertex inside the sphere moves into the box
    (along the inward normals of the faces it lies on) until it reaches the sphere's surface."""
    ctr = Vector(centre)
    for v in obj.data.vertices:
        p = v.co
        if (p - ctr).length >= radius:
            continue
        inward = Vector((0, 0, 0))
        for i in range(3):
            if abs(p[i] - lo[i]) < 1e-4:
                inward[i] += 1
            elif abs(p[i] - hi[i]) < 1e-4:
                inward[i] -= 1
        if inward.length == 0:
            continue
        n = inward.normalized()
        # Solve |p + t n - c| = r for the far root.
        d = p - ctr
        bq = d.dot(n)
        cq = d.dot(d) - radius * radius
        t = -bq + math.sqrt(max(bq * bq - cq, 0.0))
        q = p + n * t
        # A bite deeper than the box is thick would turn a face inside out: leave those.
        if all(lo[i] - 1e-4 <= q[i] <= hi[i] + 1e-4 for i in range(3)):
            v.co = q
    obj.data.update()
    return obj


def roughen(obj, amount, lo, hi, seed=0, fmax=9.0):
    """Pushes a grid box's vertices a little in or out along their faces' normals (worked out
    from the box, not from Blender's normals, so every run gives the same mesh) by smooth noise."""
    me = obj.data
    co = np.zeros(len(me.vertices) * 3)
    me.vertices.foreach_get("co", co)
    co = co.reshape(-1, 3)
    lo, hi = np.array(lo, float), np.array(hi, float)
    outward = np.zeros_like(co)
    for i in range(3):
        outward[:, i] -= np.abs(co[:, i] - lo[i]) < 0.02
        outward[:, i] += np.abs(co[:, i] - hi[i]) < 0.02
    length = np.linalg.norm(outward, axis=1)
    outward[length > 0] /= length[length > 0][:, None]
    co += outward * (amount * noise3(co, seed, fmin=2.0, fmax=fmax))[:, None]
    me.vertices.foreach_set("co", co.ravel())
    me.update()
    return obj


def noise3(points, seed=0, waves=16, fmin=1.0, fmax=6.0):
    """Smooth deterministic 3D noise for an (N, 3) array: random plane waves, roughly -1..1."""
    rng = np.random.RandomState(seed)
    dirs = rng.normal(size=(waves, 3))
    dirs /= np.linalg.norm(dirs, axis=1)[:, None]
    freqs = rng.uniform(fmin, fmax, waves)
    phases = rng.uniform(0, 2 * math.pi, waves)
    return np.sin(points @ (dirs * freqs[:, None]).T + phases).sum(axis=1) / (waves / 2) ** 0.5


def along_uv(obj, a, b, tile, offset=0.0):
    """UVs that run v along a timber from a to b and u round it, so wood grain follows every
    beam whichever way it lies; `offset` shifts u so neighbouring beams do not match."""
    a, b = Vector(a), Vector(b)
    t = (b - a).normalized()
    up = Vector((0, 0, 1)) if abs(t.z) < 0.9 else Vector((1, 0, 0))
    s1 = t.cross(up).normalized()
    s2 = t.cross(s1).normalized()

    def fn(co, n):
        d = co - a
        across = d.dot(s1) if abs(n.dot(s2)) > abs(n.dot(s1)) else d.dot(s2)
        return offset + across / tile, d.dot(t) / tile
    return uv_by(obj, fn)


def recentre(offset):
    """Moves a whole finished model by `offset`, baked into the root meshes so their nodes stay
    at the origin (used to put a hand-held thing's origin in the middle of its grip)."""
    off = Vector(offset)
    for obj in bpy.context.scene.objects:
        if obj.parent is not None:
            continue
        if obj.type == "MESH":
            obj.data.transform(Matrix.Translation(off))
            obj.data.update()
            # Children sit in the root's frame, which has not moved: move them with the mesh.
            for child in obj.children:
                child.location += off
        else:
            obj.location += off
