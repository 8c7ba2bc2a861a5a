// The mechanical assembly of the turntable, one view per animation frame.
//
// Rendered as frames 1 to 24 (+KFI1 +KFF24); frame k shows the assembly
// turned (k - 1) * 15 degrees about the x axis, so the 24 frames are one full
// turn end over end and frame 24 leads back to frame 1.
//
// Units: one unit is about 30 pixels of the final 400 x 300 view. x runs to
// the right along the turning axis, y up, z away from the camera. The parts
// are built in the assembly's own frame with the turning axis on the x axis.

#version 3.7;

global_settings {
    assumed_gamma 1.0
    max_trace_level 6
}

#declare Frame = (frame_number > 0 ? frame_number : 1);
#declare Turn = (Frame - 1) * 360 / 24;

background { rgb 0 }

camera {
    perspective
    location <-0.4, 7.2, -11.6>
    look_at <-0.85, -0.1, 0>
    right x * 4 / 3
    angle 42.9
}

light_source { <-9, 17, -24> rgb 1.05 }
light_source { <18, 6, -16> rgb 0.55 shadowless }
light_source { <-4, -14, -10> rgb 0.30 shadowless }

// Finishes: saturated pigments with a crisp highlight, so the lit faces stay
// on the pure palette colours and the turned faces fall through the darker
// entries of the same hue.
#declare Shiny = finish { ambient 0.10 diffuse 0.80 specular 0.25 roughness 0.004 }
#declare Matte = finish { ambient 0.10 diffuse 0.85 specular 0.25 roughness 0.04 }

#declare Red       = texture { pigment { srgb <1, 0, 0> } finish { Shiny } }
#declare Yellow    = texture { pigment { srgb <1, 0.86, 0> } finish { Shiny } }
#declare Green     = texture { pigment { srgb <0, 1, 0> } finish { Shiny } }
#declare GreyGreen = texture { pigment { srgb <0.29, 0.57, 0.33> } finish { Matte } }
#declare Cyan      = texture { pigment { srgb <0, 1, 1> } finish { Shiny } }
#declare Blue      = texture { pigment { srgb <0, 0.2, 1> } finish { Shiny } }

// A collar: a short cylinder on the x axis with softly rounded rims.
#macro Collar(X0, X1, R, E)
    union {
        cylinder { <X0 + E, 0, 0>, <X1 - E, 0, 0>, R }
        cylinder { <X0, 0, 0>, <X1, 0, 0>, R - E }
        torus { R - E, E rotate z * 90 translate x * (X0 + E) }
        torus { R - E, E rotate z * 90 translate x * (X1 - E) }
    }
#end

// The large red part: stacked collars on the turning axis. The big flange
// carries five bolt holes and a lug, and the fourth collar a key flat, so its
// turn shows.
#declare RedPart = difference {
    union {
        Collar(-5.05, -4.45, 1.85, 0.10)
        Collar(-4.50, -3.65, 2.95, 0.16)
        Collar(-3.70, -3.20, 2.25, 0.10)
        Collar(-3.25, -2.55, 2.60, 0.14)
        Collar(-2.60, -1.90, 1.10, 0.08)
        // a lug on the big flange, the part's one feature that is not round
        box { <-4.4, 2.4, -0.7>, <-3.75, 3.3, 0.7> rotate x * 200 }
        cylinder { <-4.4, 3.3, 0>, <-3.75, 3.3, 0>, 0.7 rotate x * 200 }
    }
    #for (I, 0, 4)
        cylinder { <-4.7, 2.4, 0>, <-3.5, 2.4, 0>, 0.26 rotate x * (I * 72 + 30) }
    #end
    box { <-3.3, 2.25, -4>, <-2.50, 4, 4> }
    cylinder { <-5.3, 0, 0>, <-4.7, 0, 0>, 0.7 }
    texture { Red }
}

// The yellow arm: a flat bar across the axis with rounded ends and a long
// slot through its face; a cup at the upper end holds the rod's ball.
#declare ArmX0 = -1.9;
#declare ArmX1 = -0.15;
#declare ArmTop = 3.9;
#declare ArmBottom = -5.7;
#declare ArmZ = 0.42;
#declare ArmHalfWidth = (ArmX1 - ArmX0) / 2;
#declare ArmMid = (ArmX0 + ArmX1) / 2;
#declare CupCentre = <ArmMid + 0.9, ArmTop, 0>;
#declare BallRadius = 0.75;

#declare Arm = union {
    difference {
        union {
            box { <ArmX0, ArmBottom, -ArmZ>, <ArmX1, ArmTop, ArmZ> }
            cylinder { <ArmMid, ArmBottom, -ArmZ>, <ArmMid, ArmBottom, ArmZ>, ArmHalfWidth }
        }
        // the long slot, a stadium cut right through the bar
        union {
            box { <ArmMid - 0.24, -4.2, -1>, <ArmMid + 0.24, -1.95, 1> }
            cylinder { <ArmMid, -4.2, -1>, <ArmMid, -4.2, 1>, 0.24 }
            cylinder { <ArmMid, -1.95, -1>, <ArmMid, -1.95, 1>, 0.24 }
        }
    }
    // the cup: a hollow half ball on a short stem, open towards the rod
    cylinder { <ArmMid, ArmTop - 0.2, 0>, CupCentre - x * 0.55, 0.42 }
    difference {
        sphere { CupCentre, BallRadius + 0.22 }
        sphere { CupCentre, BallRadius + 0.04 }
        box { CupCentre - <-0.15, 2, 2>, CupCentre + <2, 2, 2> }
    }
    texture { Yellow }
}

// The green roller on the arm's face, on the turning axis. Its hub shows a
// ring of small cyan circles around a blue centre.
#declare RollerZ0 = -ArmZ;
#declare RollerZ1 = -ArmZ - 1.2;
#declare RollerFace = RollerZ1 - 0.12;

#declare Roller = union {
    union {
        cylinder { <ArmMid, 0, RollerZ0 - 0.01>, <ArmMid, 0, RollerZ1 + 0.12>, 1.5 }
        cylinder { <ArmMid, 0, RollerZ0 - 0.01>, <ArmMid, 0, RollerZ1>, 1.38 }
        torus { 1.38, 0.12 rotate x * 90 translate <ArmMid, 0, RollerZ1 + 0.12> }
        cylinder { <ArmMid, 0, RollerZ1>, <ArmMid, 0, RollerFace>, 1.15 }
        texture { Green }
    }
    cylinder { <ArmMid, 0, RollerFace + 0.02>, <ArmMid, 0, RollerFace - 0.05>, 0.42 texture { Blue } }
    #for (I, 0, 7)
        cylinder {
            <0, 0.8, RollerFace + 0.02>, <0, 0.8, RollerFace - 0.04>, 0.15
            rotate z * (I * 45) translate x * ArmMid
            texture { Cyan }
        }
    #end
}

// The short red pin with its green neck, at the arm's lower end.
#declare Pin = union {
    cylinder { <ArmMid, ArmBottom, -ArmZ + 0.05>, <ArmMid, ArmBottom, -ArmZ - 0.35>, 0.34 texture { Green } }
    union {
        cylinder { <ArmMid, ArmBottom, -ArmZ - 0.33>, <ArmMid, ArmBottom, -ArmZ - 0.95>, 0.56 }
        torus { 0.48, 0.08 rotate x * 90 translate <ArmMid, ArmBottom, -ArmZ - 0.95> }
        cylinder { <ArmMid, ArmBottom, -ArmZ - 0.95>, <ArmMid, ArmBottom, -ArmZ - 1.03>, 0.48 }
        texture { Red }
    }
}

// The grey-green square block on the shaft right of the arm, with a blue
// insert let into the square face on the roller's side. The block sits off
// the axis towards that side.
#declare Block = union {
    difference {
        box { <1.0, -1.1, -3.0>, <3.2, 1.1, 1.6> }
        cylinder { <2.1, 0, -3.3>, <2.1, 0, -2.6>, 0.58 }
        texture { GreyGreen }
    }
    cylinder { <2.1, 0, -2.92>, <2.1, 0, -2.5>, 0.58 texture { Blue } }
    cylinder { <0, 0, 0>, <4.1, 0, 0>, 0.6 texture { GreyGreen } }
}

// The grey-green rod: its ball sits in the arm's cup and it runs out to the
// right, past the edge of the view.
#declare Rod = union {
    sphere { CupCentre, BallRadius }
    cylinder { CupCentre, <9.5, ArmTop - 1.2, 0>, 0.48 }
    texture { GreyGreen }
}

union {
    object { RedPart }
    object { Arm }
    object { Roller }
    object { Pin }
    object { Block }
    object { Rod }
    rotate x * Turn
}
