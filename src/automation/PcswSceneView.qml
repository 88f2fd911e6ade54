import Vandu

// The job list of the PC power switch (its scene controller comes with the route).
SceneView {}
